/*
 * Disables, for a role, each restricted control found on the screens whose object name matches the
 * entry's screen, and marks it restricted first. A menu loses both itself and the action that
 * opens it; any other widget or action is disabled alone.
 */
#include "app/restrictions.h"

#include "widgets/restriction.h"

#include <QAction>
#include <QMenu>

namespace sdelka {

void applyRestrictions(Role role, const QList<QWidget*>& screens) {
    for (const RestrictedControl& r : restrictionsOf(role)) {
        for (QWidget* screen : screens) {
            if (screen->objectName() != r.screen)
                continue;
            QObject* control = screen->findChild<QObject*>(r.control);
            if (control)
                markRestricted(control);
            // QMenu is tested before QWidget because a menu is also a widget, and that branch
            // would leave the action that opens it enabled.
            if (auto* menu = qobject_cast<QMenu*>(control)) {
                menu->menuAction()->setEnabled(false);
                menu->setEnabled(false);
            } else if (auto* widget = qobject_cast<QWidget*>(control)) {
                widget->setEnabled(false);
            } else if (auto* action = qobject_cast<QAction*>(control)) {
                action->setEnabled(false);
            }
        }
    }
}

} // namespace sdelka
