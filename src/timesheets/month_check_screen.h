#pragma once

#include "data/data_module.h"
#include "spreadsheet/spreadsheet_writer.h"
#include "widgets/data_grid.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <optional>

namespace sdelka {

// What a finding of the month check names, for the register to show it: a position or entry
// (its table and row) of a day and shift, or only a day.
struct FindingPlace {
    QString table; // "smena", "fatigue" or empty
    qint64 row = 0;
    QDate day;
    int shift = 0;
};

// "Проверка месяца": before the payroll, what would make a month's pay wrong, by kind with its
// count; a double click on a finding closes the screen and shows its position or entry in the
// register; "Excel" writes the list.
class MonthCheckScreen : public QDialog {
    Q_OBJECT
public:
    explicit MonthCheckScreen(TDataModule6& dm, QWidget* parent = nullptr);

    QComboBox* ComboBox1;     // the month
    QComboBox* cb_year;       // the year
    QPushButton* CheckButton; // "Проверить"
    QLabel* SummaryLabel;     // the count of each kind found
    DataGrid* FindingsGrid;
    QPushButton* ExcelButton; // "Excel"
    QPushButton* ExitButton;  // "Выход"

    DataSet q_year;

    // Checks the month of the day; open() then shows the findings modally and gives the place
    // of the one the user chose, if any.
    void prepare(const QDate& month);
    std::optional<FindingPlace> open(const QDate& month);
    void check();
    void exportToSpreadsheet();
    void chooseCurrentFinding();
    SpreadsheetWriter& writer() { return writer_; }

    DataSet* findings() const { return findings_.get(); }
    int chosenMonth() const { return ComboBox1->currentIndex() + 1; }
    int chosenYear() const { return cb_year->currentData().toInt(); }

private:
    TDataModule6& dm_;
    SpreadsheetWriter writer_;
    std::unique_ptr<DataSet> findings_;
    std::optional<FindingPlace> chosen_;
};

} // namespace sdelka
