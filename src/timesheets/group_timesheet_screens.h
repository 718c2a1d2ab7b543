#pragma once

#include "data/data_module.h"
#include "spreadsheet/spreadsheet_writer.h"
#include "timesheets/group_timesheets.h"
#include "widgets/grouping_grid.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>

namespace sdelka {

// A month's rows grouped by nomenclature group: the grouped grid, the month and year boxes,
// "Excel", "Обновить" and "Выход". What the rows are and how they are written to a spreadsheet
// is the screen's own.
class GroupedMonthScreen : public QDialog {
    Q_OBJECT
public:
    GroupedMonthScreen(TDataModule6& dm, const char* objectName, QWidget* parent = nullptr);

    GroupingGrid* DBGridEh1;
    QPushButton* Button2;            // "Excel"
    QPushButton* Button5;            // "Обновить"
    QPushButton* PayStatementButton; // "Расчетный листок" of the current worker's line
    QComboBox* ComboBox1;            // the month
    QComboBox* cb_year;              // the year, over q_year
    QLabel* ClosedLabel;             // "Месяц закрыт 05.12.2026" over a closed month
    QPushButton* Button1;            // "Выход"

    DataSet q_year;

    // The month and year boxes changed: the rows of that month.
    void selectMonth();
    void refresh();
    void exportToSpreadsheet();
    // The writer of "Excel", which writes into the program's export folder unless given another.
    SpreadsheetWriter& writer() { return writer_; }

    int chosenMonth() const { return ComboBox1->currentIndex() + 1; }
    int chosenYear() const { return cb_year->currentData().toInt(); }

    // A double click on a worker's line or "Расчетный листок": his pay statement of the month.
    std::function<void(int workerId, int month, int year)> openPayStatement;
    // The pay statement of the current line's worker; nothing on a group's caption or total.
    void openCurrentStatement();

protected:
    // The rows the grid shows.
    virtual DataSet& rows() = 0;
    virtual void bindRows(int month, int year) = 0;
    virtual ExportResult writeSpreadsheet(SpreadsheetWriter& writer,
                                          const ExportProgress& progress) = 0;
    // The field that holds a line's worker.
    virtual QString workerField() const = 0;
    // Lays the grid's columns out for the chosen month.
    virtual void layColumns() = 0;

    // Chooses the month in the boxes and shows its rows.
    void prepareMonth(const QDate& month);
    // Shows the screen modally; afterwards its rows and years are closed.
    void showModally();

private:
    void openWorkersStatement(int viewRow);
    // "Расчетный листок" is enabled on a worker's line only.
    void followCurrentLine();

    SpreadsheetWriter writer_;
};

// "Табель по номенклатурным группам": the month's household works or average piecework by
// nomenclature group, one block per group with a line per worker and day/night kind.
class TForm31 : public GroupedMonthScreen {
    Q_OBJECT
public:
    explicit TForm31(TDataModule6& dm, QWidget* parent = nullptr);

    DataSet H_Tabel_7777, H_Tabel_7778;
    DataSet* TabelSet = &H_Tabel_7777;
    GroupTimesheetKind Tag = GroupTimesheetKind::Household;

    // Opens the timesheet of the kind on today's month, modally.
    void open(GroupTimesheetKind kind);
    // Sets the kind, its caption and its rows, and chooses the month; open() then shows it.
    void prepare(GroupTimesheetKind kind, const QDate& month);

protected:
    DataSet& rows() override { return *TabelSet; }
    void bindRows(int month, int year) override;
    ExportResult writeSpreadsheet(SpreadsheetWriter& writer,
                                  const ExportProgress& progress) override;
    QString workerField() const override { return QStringLiteral("id"); }
    void layColumns() override;
};

// "Общий табель ЗП (30)": the month's pay by nomenclature group and worker, with and without
// the regional coefficient.
class TForm30 : public GroupedMonthScreen {
    Q_OBJECT
public:
    explicit TForm30(TDataModule6& dm, QWidget* parent = nullptr);

    DataSet H_Tabel;

    // Opens the summary on today's month, modally.
    void open();
    // Chooses the month; open() then shows it.
    void prepare(const QDate& month);

protected:
    DataSet& rows() override { return H_Tabel; }
    void bindRows(int month, int year) override;
    ExportResult writeSpreadsheet(SpreadsheetWriter& writer,
                                  const ExportProgress& progress) override;
    QString workerField() const override { return QStringLiteral("w_id"); }
    void layColumns() override;
};

} // namespace sdelka
