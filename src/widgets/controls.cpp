/*
 * Factories that give each control its object name and a fixed look, plus helpers that change a
 * control's fill and weight.
 */
#include "widgets/controls.h"

#include <QApplication>
#include <QPalette>

namespace sdelka {

QPushButton* pushButton(const QString& text, const char* name) {
    auto* b = named(new QPushButton(text), name);
    // A dialog makes an auto-default button the default while it has focus, so Enter would press
    // it; turning that off stops it.
    b->setAutoDefault(false);
    return b;
}

QLabel* alertLabel(const char* name) {
    auto* label = named(new QLabel, name);
    label->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showAlert(QLabel* label, const QString& text) {
    label->setText(text);
    // An empty text hides the label, and a hidden label takes no room in its layout.
    label->setVisible(!text.isEmpty());
}

QLineEdit* readOnlyEdit(const char* name) {
    auto* e = named(new QLineEdit, name);
    e->setReadOnly(true);
    // It looks like what it is: a value shown on the grey of the window, not a box to type in.
    QPalette shown = e->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        shown.setColor(group, QPalette::Base, shown.color(group, QPalette::Window));
    e->setPalette(shown);
    return e;
}

// With no colour, both the Button and Window roles go back to the application palette's colours
// and auto-fill is turned off, so the control shows its parent's background again.
void paintControl(QWidget* control, std::optional<QColor> colour, bool bold) {
    QPalette pal = control->palette();
    pal.setColor(QPalette::Button,
                 colour.value_or(QApplication::palette().color(QPalette::Button)));
    pal.setColor(QPalette::Window,
                 colour.value_or(QApplication::palette().color(QPalette::Window)));
    control->setPalette(pal);
    control->setAutoFillBackground(colour.has_value());
    QFont f = control->font();
    f.setBold(bold);
    control->setFont(f);
}

void paintDayOff(QWidget* box, bool dayOff) {
    paintControl(box, dayOff ? std::optional<QColor>(QColor(255, 0, 0)) : std::nullopt, dayOff);
}

QDateEdit* dayPicker(const char* name) {
    // Starts on today's date.
    auto* picker = named(new QDateEdit(QDate::currentDate()), name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setMinimumWidth(120);
    return picker;
}

} // namespace sdelka
