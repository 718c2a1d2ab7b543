#pragma once

#include <QColor>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

namespace sdelka {

// Gives a control its design name, by which tests and the role restrictions find it.
template <typename T> T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A button that does not take Enter unless it is made the default.
QPushButton* pushButton(const QString& text, const char* name);
// A box that shows a value the user cannot type over.
QLineEdit* readOnlyEdit(const char* name);

// A warning in dark red bold ("Месяц закрыт"), hidden while it has nothing to say; showAlert
// gives it its text and shows it, or hides it for an empty text.
QLabel* alertLabel(const char* name);
void showAlert(QLabel* label, const QString& text);

// Fills a control with a colour and sets its text bold, or gives it back its normal face.
void paintControl(QWidget* control, std::optional<QColor> colour, bool bold);
// The look of a ticked "Выходной" box: bold on red; unticked, the normal face.
void paintDayOff(QWidget* box, bool dayOff);

// A date box with its calendar, as the screens show a day: "dd.MM.yyyy".
QDateEdit* dayPicker(const char* name);

} // namespace sdelka
