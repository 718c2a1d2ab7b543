/*
 * Routes every message box through show(), which hands the message to an installed responder if
 * there is one and otherwise runs a modal QMessageBox over the active window. The kind picks the
 * icon and buttons. Only the two question kinds get Yes and No and yield Yes or No; every other
 * kind yields Ok. reportException rethrows a stored exception to choose the text shown in the
 * error box.
 */
#include "widgets/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace sdelka {

namespace {

// A function-local static, so the empty responder exists before the first call and is shared by
// setMessageResponder and show.
MessageResponder& responder() {
    static MessageResponder r;
    return r;
}

Answer show(const Message& m) {
    // An empty std::function tests false, so with no responder set the real box is shown.
    if (responder())
        return responder()(m);
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (m.kind) {
    case MessageKind::Error:
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Question:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case MessageKind::WarningQuestion:
        icon = QMessageBox::Warning;
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    }
    QMessageBox box(icon, m.caption, m.text, buttons, QApplication::activeWindow());
    if (m.defaultNo)
        box.setDefaultButton(QMessageBox::No);
    const int result = box.exec();
    if (m.kind != MessageKind::Question && m.kind != MessageKind::WarningQuestion)
        return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace

void setMessageResponder(MessageResponder r) {
    responder() = std::move(r);
}

void showError(const QString& text, const QString& caption) {
    show({MessageKind::Error, caption, text});
}

void showWarning(const QString& text, const QString& caption) {
    show({MessageKind::Warning, caption, text});
}

void showInformation(const QString& text, const QString& caption) {
    show({MessageKind::Information, caption, text});
}

bool askYesNo(const QString& text, const QString& caption, bool warningIcon, bool defaultNo) {
    const MessageKind kind = warningIcon ? MessageKind::WarningQuestion : MessageKind::Question;
    // A caption equal to DeletionCaption makes No the default even when defaultNo is false.
    return show({kind, caption, text, defaultNo || caption == DeletionCaption}) == Answer::Yes;
}

void reportException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& e) {
        showError(e.text());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        // An exception of any other type still gets an error box, with empty text.
        showError(QString());
    }
}

} // namespace sdelka
