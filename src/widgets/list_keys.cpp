/*
 * Binds the Insert, F2 and Delete keys of a screen to its add, change and remove buttons through
 * shortcuts owned by the screen. Enter or Return on the list goes to the change button through an
 * event filter owned by the list. Every key goes through clickIfEnabled, so a null or disabled
 * button makes its key do nothing.
 */
#include "widgets/list_keys.h"

#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

namespace sdelka {

namespace {

void clickIfEnabled(QPushButton* button) {
    if (button && button->isEnabled())
        button->click();
}

// Enter on the list changes its current row, as a double click does.
class EnterChanges : public QObject {
public:
    EnterChanges(QAbstractItemView* list, QPushButton* change)
        : QObject(list), list_(list), change_(change) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                clickIfEnabled(change_);
                // Returning true consumes the key, so the list view never handles Enter itself.
                return true;
            }
        }
        return false;
    }

private:
    QAbstractItemView* list_;
    // QPointer turns null if the button is deleted before the list, so the filter never clicks a
    // destroyed button.
    QPointer<QPushButton> change_;
};

} // namespace

void bindListKeys(QWidget* screen, QAbstractItemView* list, QPushButton* add, QPushButton* change,
                  QPushButton* remove) {
    const auto press = [screen](const QKeySequence& key, QPushButton* button) {
        auto* shortcut = new QShortcut(key, screen);
        // With the button as the connection's context, the connection ends when the button is
        // destroyed.
        QObject::connect(shortcut, &QShortcut::activated, button,
                         [button] { clickIfEnabled(button); });
    };
    press(QKeySequence(Qt::Key_Insert), add);
    press(QKeySequence(Qt::Key_F2), change);
    press(QKeySequence(Qt::Key_Delete), remove);
    // Parented to the list, the filter lives as long as the list and needs no other owner.
    new EnterChanges(list, change);
}

} // namespace sdelka
