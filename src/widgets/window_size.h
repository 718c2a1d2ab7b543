#pragma once

#include <QDialog>

namespace sdelka {

// A screen the user may resize and maximise, and which opens again at the size and place the
// user left it (kept in the user's settings under the screen's name).
void rememberWindowSize(QDialog* window);

} // namespace sdelka
