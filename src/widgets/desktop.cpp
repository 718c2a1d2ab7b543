/*
 * Routes each desktop action to the installed responder when there is one, and otherwise to Qt's
 * desktop services, the save-file dialog or the preview's own modal loop. The responder is a
 * function-local static, so it exists from first use and each call reads whatever
 * setDesktopResponder last stored.
 */
#include "widgets/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace sdelka {

namespace {

DesktopResponder& responder() {
    static DesktopResponder installed;
    return installed;
}

} // namespace

void setDesktopResponder(DesktopResponder r) {
    responder() = std::move(r);
}

const DesktopResponder& desktopResponder() {
    return responder();
}

void openWithDesktop(const QString& path) {
    if (responder()) {
        responder()({DesktopRequest::Kind::OpenFile, path});
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void showPreview(QDialog& preview) {
    if (responder()) {
        responder()({DesktopRequest::Kind::ShowPreview, {}, &preview});
        return;
    }
    preview.exec();
}

QString askFileName(QWidget* parent, const QString& caption, const QString& suggested,
                    const QString& filter) {
    // The suggested name travels in the request's path, and the responder's answer is returned as
    // the chosen file.
    if (responder())
        return responder()({DesktopRequest::Kind::AskFileName, suggested});
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

} // namespace sdelka
