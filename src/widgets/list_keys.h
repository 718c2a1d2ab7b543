#pragma once

#include <QAbstractItemView>
#include <QPushButton>

namespace sdelka {

// The keys of a list screen: Insert adds, F2 (or Enter on the list) changes, Delete deletes.
// A key does what its button does, and nothing while the button cannot be used.
void bindListKeys(QWidget* screen, QAbstractItemView* list, QPushButton* add, QPushButton* change,
                  QPushButton* remove);

} // namespace sdelka
