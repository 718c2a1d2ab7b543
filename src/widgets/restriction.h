#pragma once

#include <QAction>
#include <QWidget>

namespace sdelka {

// A control the user's role forbids carries this mark, so that code which enables controls as
// the data changes (a button that follows the current row) leaves it disabled.
inline constexpr char RestrictedMark[] = "sdelkaRestricted";

inline void markRestricted(QObject* control) {
    control->setProperty(RestrictedMark, true);
}

template <typename Control> void enableUnlessRestricted(Control* control, bool enabled) {
    control->setEnabled(enabled && !control->property(RestrictedMark).toBool());
}

} // namespace sdelka
