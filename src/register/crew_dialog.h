#pragma once

#include "data/data_module.h"
#include "positions/position_store.h"
#include "register/position_editor.h"
#include "widgets/digit_edit.h"

#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <optional>
#include <vector>

namespace sdelka {

// A position of the earlier day offered for repeating: who did what, in which colour and for
// how many hours, and the price it gets on the register's day.
struct CrewLine {
    int workerId = 0;
    int productId = 0;
    int operationId = 0;
    int colour = 0;
    int hours = 0;
    QString worker;
    QString product;
    QString type;
    int naimen = 0;
    // The operation's price on the register's day and shift; none when it has no norms left.
    std::optional<Price> price;

    // "Иванов И.И., Стол СТ-1; Сборка; Готовая продукция", with the colour of a painting.
    QString describe() const;
};

// "Смена как вчера": the crew of a shift entered from its last earlier day. The foreman ticks
// the lines that repeat and types their pieces and rejects; "Записать" writes them all as new
// positions of the register's day and shift, or none.
class CrewDialog : public QDialog {
    Q_OBJECT
public:
    explicit CrewDialog(TDataModule6& dm, QWidget* parent = nullptr);

    // Which day the lines come from, or that there is none.
    QLabel* SourceLabel;
    // One row per line: the tick, the worker, the product, the operation type, the kind, the
    // colour, the hours, the price, then the pieces and rejects to type.
    QTableWidget* Lines;
    QPushButton* SaveButton; // "Записать"
    QPushButton* ExitButton; // "Выход"

    // The lines of the shift's last day before the register's day that has any, with their
    // boxes ticked off and empty.
    void prepare(const RegisterContext& context);
    // prepare(...), then shown modally.
    void open(const RegisterContext& context);
    // Writes the ticked lines; closes the dialog once they are written.
    void save();

    // The day the lines come from; invalid when no earlier day has positions in the shift.
    QDate sourceDay() const { return sourceDay_; }
    const std::vector<CrewLine>& lines() const { return lines_; }
    QCheckBox* tick(int line) const;
    DigitEdit* pieces(int line) const;
    DigitEdit* rejects(int line) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadLines();
    void showLines();
    // What keeps a ticked line from being written, or nothing.
    std::optional<QString> refusalOf(int line) const;
    // The new position of a ticked line.
    PositionValues valuesOf(int line) const;
    // Says that nothing was written and why each refused line was refused.
    void refuse(const std::vector<std::pair<int, QString>>& refused);
    void focusPieces(int line);

    TDataModule6& dm_;
    RegisterContext context_;
    QDate sourceDay_;
    std::vector<CrewLine> lines_;
};

} // namespace sdelka
