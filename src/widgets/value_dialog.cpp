/*
 * A dialog asking for a worker's hours. askHours puts the name in Label1, clears Edit1 and runs
 * the dialog modally. Button1 calls confirm, which accepts only a number above zero; any other
 * value shows an error and rejects the dialog. askHours therefore returns none both for that case
 * and for Отмена.
 */
#include "widgets/value_dialog.h"

#include "widgets/controls.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sdelka {

TForm132::TForm132(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm132"));
    setWindowTitle(QStringLiteral("Ввод данных (132)"));
    Label1 = named(new QLabel, "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = named(new QLabel(QStringLiteral("Отработано (ч.)")), "Label2");
    Edit1 = named(new DigitEdit(limits::Hours), "Edit1");
    Button1 = pushButton(QStringLiteral("Запись"), "Button1");
    // As the default button, Button1 is pressed by Enter while Edit1 has focus.
    Button1->setDefault(true);
    Button2 = pushButton(QStringLiteral("Отмена"), "Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, [this] { confirm(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm132::confirm() {
    if (Edit1->number() <= 0) {
        showError(QStringLiteral("Значение должно быть больше 0!"));
        reject();
        return;
    }
    accept();
}

std::optional<int> TForm132::askHours(const QString& name) {
    Label1->setText(name);
    // Clearing keeps the previous worker's hours out when the same dialog is reused.
    Edit1->clear();
    Edit1->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return int(Edit1->number());
}

} // namespace sdelka
