#pragma once

#include "data/data_module.h"
#include "spreadsheet/spreadsheet_writer.h"
#include "timesheets/month_timesheet.h"
#include "widgets/data_grid.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace sdelka {

// The month timesheet "Табель ... (27)": one line per worker (and day/night kind) with the
// hours of every day, the month's hours, earnings and hourly rate, and the month's totals.
class TForm27 : public QDialog {
    Q_OBJECT
public:
    explicit TForm27(TDataModule6& dm, QWidget* parent = nullptr);

    DataGrid* DBGrid;
    QComboBox* ComboBox1;            // the month
    QComboBox* cb_year;              // the year, over q_year
    QLabel* price8;                  // "Ср. сдел.:"
    QLabel* price7;                  // "Хоз. работы:"
    QLabel* price;                   // "Сделка:"
    QLabel* all_price;               // "Итого:"
    QLabel* ClosedLabel;             // "Месяц закрыт 05.12.2026" over a closed month
    QPushButton* Button2;            // "Excel"
    QPushButton* Button5;            // "Обновить"
    QPushButton* Button3;            // "Перестроить"
    QPushButton* PayStatementButton; // "Расчетный листок" of the current line's worker
    QProgressBar* PB;
    QPushButton* Button1; // "Выход"

    DataSet H_Tabel0, H_Tabel7777, H_Tabel7778, H_Tabel_all;
    DataSet q_year;
    DataSet* TabelSet = &H_Tabel0;
    TimesheetMode Tag = TimesheetMode::Piecework;

    // Opens the timesheet of the mode on today's month, modally.
    void open(TimesheetMode mode);
    // Sets the mode, its caption and its layout, and chooses the month; open() then shows it.
    void prepare(TimesheetMode mode, const QDate& month);

    // The month and year boxes changed: the timesheet and the totals of that month.
    void selectMonth();
    void refresh();
    void rebuild();
    void exportToSpreadsheet();
    // The writer of "Excel", which writes into the program's export folder unless given another.
    SpreadsheetWriter& writer() { return writer_; }

    // A double click on a worker's line or "Расчетный листок": his pay statement of the month.
    std::function<void(int workerId, int month, int year)> openPayStatement;
    void openCurrentStatement();

    int chosenMonth() const { return ComboBox1->currentIndex() + 1; }
    int chosenYear() const { return cb_year->currentData().toInt(); }

private:
    void layColumns();
    // The month's lines, totals and state in one round trip, and the years of the year box
    // with them when asked.
    void showMonth(int year, bool withYears);
    void showTotals(const MonthTotals& totals);

    TDataModule6& dm_;
    SpreadsheetWriter writer_;
};

} // namespace sdelka
