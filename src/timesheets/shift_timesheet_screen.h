#pragma once

#include "data/data_module.h"
#include "reports/report_forms.h"
#include "spreadsheet/spreadsheet_writer.h"
#include "widgets/data_grid.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <array>

namespace sdelka {

// The shift timesheet "Табель по времени": the month of the hours ledger shift by shift, one
// page per shift with one line per worker, his hours of each day and the month's total. The
// piecework rows of the month can be rebuilt from the positions and the month written to a
// spreadsheet.
class TForm19 : public QDialog {
    Q_OBJECT
public:
    explicit TForm19(TDataModule6& dm, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheet1; // "Смена №1", with the spreadsheet and rebuild buttons
    QWidget* TabSheet2; // "Смена №2"
    QWidget* TabSheet3; // "Смена №3"
    DataGrid* DBGrid1;
    DataGrid* DBGrid2;
    DataGrid* DBGrid3;
    QPushButton* Button2; // "Excel"
    QPushButton* Button1; // "Перестроить"
    QProgressBar* PB;
    QPushButton* Button6; // "Печать"
    QComboBox* ComboBox1; // the month
    QComboBox* ComboBox2; // the year, over q_year
    QLabel* ClosedLabel;  // "Месяц закрыт 05.12.2026" over a closed month
    QPushButton* Button5; // "Обновить"
    QPushButton* Button4; // "Выход"

    DataSet q_year;

    // Shows the month of the register's date modally; afterwards the three ledgers are closed.
    void open(const QDate& registerDate);
    // Chooses the month of the register's date and shows it; open() then shows the screen.
    void prepare(const QDate& registerDate);

    // The month and year boxes changed: the three shifts' ledgers of that month.
    void selectMonth();
    void refresh();
    void rebuild();
    void exportToSpreadsheet();
    // The writer of "Excel", which writes into the program's export folder unless given another.
    SpreadsheetWriter& writer() { return writer_; }
    // "Печать": the month sheet of the chosen month in the preview.
    void print();

    // The printed month sheet; "Печать" can be used once it is there.
    void attachMonthSheet(TForm15& sheet);

    int chosenMonth() const { return ComboBox1->currentIndex() + 1; }
    int chosenYear() const { return ComboBox2->currentData().toInt(); }

    // The ledgers of shifts 1 to 3, in their pages' order.
    const std::array<DataSet*, 3>& ledgers() const { return ledgers_; }
    const std::array<DataGrid*, 3>& grids() const { return grids_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void loadYears(int registerYear);
    void layColumns();
    void openLedgers();
    void closeLedgers();
    CellStyle styleOf(const DataGrid& grid, const DataSet& ledger, int row,
                      const QString& field) const;

    TDataModule6& dm_;
    TForm15* monthSheet_ = nullptr;
    SpreadsheetWriter writer_;
    std::array<DataSet*, 3> ledgers_;
    std::array<DataGrid*, 3> grids_{};
    // The month the grids show, whose day columns are drawn.
    int shownMonth_ = 1;
    int shownYear_ = 2000;
};

} // namespace sdelka
