#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace sdelka {

// Held while an action runs: its screen takes no clicks or keys and the cursor waits. The
// action shows its progress with showProgress, which repaints that one control at once without
// running the event loop, so no click, timer or other action can start in the middle of it
// (inside its transaction, or while it reads the rows it writes). Work that uses the
// connection from a timer (the register's version check) waits through whenIdle until the last
// action has ended.
class BusyScope {
public:
    explicit BusyScope(QWidget* screen);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Whether an action is under way.
    static bool active();
    // Runs the work now when no action is under way, else once, right after the last one ends.
    static void whenIdle(std::function<void()> work);
    // Paints the control again at once: a progress bar's value, a button's count.
    static void showProgress(QWidget* control);

private:
    QPointer<QWidget> screen_;
    bool wasEnabled_ = true;
};

} // namespace sdelka
