/*
 * Keeps a nesting count of running actions and a queue of work waiting for them all to end. Each
 * BusyScope disables its screen and sets the wait cursor on construction and undoes both on
 * destruction; the outermost one to end hands the queued work to a zero timer.
 */
#include "widgets/busy_scope.h"

#include <QApplication>
#include <QTimer>

#include <vector>

namespace sdelka {

namespace {

int depth = 0;
std::vector<std::function<void()>>& waiting() {
    static std::vector<std::function<void()>> work;
    return work;
}

} // namespace

BusyScope::BusyScope(QWidget* screen) : screen_(screen) {
    ++depth;
    if (screen_) {
        wasEnabled_ = screen_->isEnabled();
        screen_->setEnabled(false);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyScope::~BusyScope() {
    QApplication::restoreOverrideCursor();
    if (screen_)
        screen_->setEnabled(wasEnabled_);
    if (--depth > 0 || waiting().empty())
        return;
    // After the handler that held the scope has returned to the event loop.
    QTimer::singleShot(0, [] {
        // A new action may have started before the timer fired; the work then waits for that one's
        // end.
        if (depth > 0)
            return;
        for (auto& work : std::exchange(waiting(), {}))
            work();
    });
}

bool BusyScope::active() {
    return depth > 0;
}

void BusyScope::whenIdle(std::function<void()> work) {
    if (depth == 0) {
        work();
        return;
    }
    waiting().push_back(std::move(work));
}

void BusyScope::showProgress(QWidget* control) {
    if (control && control->isVisible())
        control->repaint();
}

} // namespace sdelka
