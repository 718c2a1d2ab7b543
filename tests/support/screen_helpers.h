#pragma once

#include "support/printers.h"
#include "widgets/desktop.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace sdelka::test {

// Records every message box and answers questions from a queue (Yes when it runs dry).
class MessageLog {
public:
    MessageLog();
    ~MessageLog();

    void answer(std::initializer_list<Answer> answers) { answers_.insert(answers_.end(), answers); }
    const std::vector<Message>& boxes() const { return boxes_; }
    bool empty() const { return boxes_.empty(); }
    // The text of the last box, or an empty text.
    QString last() const { return boxes_.empty() ? QString() : boxes_.back().text; }
    void clear() { boxes_.clear(); }

private:
    std::vector<Message> boxes_;
    std::vector<Answer> answers_;
};

// Stands in for the desktop while it lives: records every file opened, preview shown and file
// name asked for. A preview is answered as a user who saves it as a PDF under the name it
// offers ("PDF…"); every file name asked for is the one suggested. It replaces the stand-in
// before it and puts it back when it goes.
class DesktopLog {
public:
    DesktopLog();
    ~DesktopLog();

    // The files handed to the desktop's programs, the titles of the previews shown, and the
    // PDF files saved from them, in order.
    const QStringList& opened() const { return opened_; }
    const QStringList& previews() const { return previews_; }
    const QStringList& saved() const { return saved_; }
    // What a user does with a preview; by default presses "PDF…".
    std::function<void(QDialog&)> onPreview;

private:
    DesktopResponder previous_;
    QStringList opened_, previews_, saved_;
};

// Whether a file exported into the shared export folder has the name: "{name}{suffix}", or a
// copy of it ("{name} (2){suffix}") when an earlier test left a file of that name.
bool exportedAs(const QString& path, const QString& name, const QString& suffix);

// A control of a screen by its object name; fails the test when there is none.
template <typename T> T* control(QObject* screen, const QString& name) {
    T* found = screen->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
    return found;
}

// Runs the callback each time the widget is painted (an action's progress shows by painting its
// bar or button at once) for as long as the returned object lives.
std::unique_ptr<QObject> onPaint(QWidget* widget, std::function<void()> callback);

// Types a text into a widget key by key, Cyrillic included, as a user would.
void typeText(QWidget* widget, const QString& text);

// Runs the callback as soon as a modal dialog is on screen (the one an action is about to
// open), so a test can drive and close it; the callback gets the dialog.
void whenModal(std::function<void(QWidget*)> callback);
// Stops the waits whose dialog never came and says how many there were; a test that ends with
// one fails (the action it drove did not open the dialog it expected).
int abandonPendingModals();

} // namespace sdelka::test
