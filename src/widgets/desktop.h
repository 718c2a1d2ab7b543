#pragma once

#include <QDialog>
#include <QString>

#include <functional>

namespace sdelka {

// What the program hands to the desktop: a saved file to open in the desktop's program for it,
// a print preview to show, a file name to ask the user for. All of it goes through here, so
// that tests see each request and answer it in the desktop's place, on the path a user takes.
struct DesktopRequest {
    enum class Kind { OpenFile, ShowPreview, AskFileName };
    Kind kind;
    QString path;              // the file to open, or the name suggested
    QDialog* dialog = nullptr; // the preview
};

// A responder takes each request instead of the desktop: for AskFileName its answer is the
// file chosen (empty: the user cancelled); a preview it may use before it returns (as a user
// presses its buttons). None installed: the real desktop.
using DesktopResponder = std::function<QString(const DesktopRequest&)>;
void setDesktopResponder(DesktopResponder responder);
const DesktopResponder& desktopResponder();

// Opens a saved file in the desktop's program for its kind.
void openWithDesktop(const QString& path);
// Shows a print preview modally.
void showPreview(QDialog& preview);
// The file the user chooses to save into, the suggested one offered; empty when cancelled.
QString askFileName(QWidget* parent, const QString& caption, const QString& suggested,
                    const QString& filter);

} // namespace sdelka
