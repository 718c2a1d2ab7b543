#pragma once

#include "positions/month_close.h"
#include "spreadsheet/spreadsheet_writer.h"
#include "widgets/data_grid.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace sdelka {

// "Изменения после закрытия": per worker and kind, what a reopened month's money and hours were
// at its close and are now, with the closes and reopenings above; "Excel" writes it.
class MonthChangesScreen : public QDialog {
    Q_OBJECT
public:
    explicit MonthChangesScreen(TDataModule6& dm, QWidget* parent = nullptr);

    QLabel* HistoryLabel;
    DataGrid* ChangesGrid;
    QPushButton* ExcelButton; // "Excel"
    QPushButton* ExitButton;  // "Выход"

    // Reads the month's changes and history; open() then shows them.
    void prepare(int month, int year);
    void open(int month, int year);
    void exportToSpreadsheet();
    SpreadsheetWriter& writer() { return writer_; }

private:
    Database& db_;
    SpreadsheetWriter writer_;
    std::unique_ptr<DataSet> changes_;
    std::unique_ptr<DataSet> history_;
    int month_ = 0;
    int year_ = 0;
};

// "Закрытие месяцев": every month with positions or entries, its state, who closed or reopened
// it and when, and its money and hours at the close. "Закрыть месяц" closes the current one after
// asking; "Открыть месяц" asks for the reason and reopens it; "Изменения после закрытия" shows
// what changed in a month reopened since.
class MonthCloseScreen : public QDialog {
    Q_OBJECT
public:
    explicit MonthCloseScreen(TDataModule6& dm, QWidget* parent = nullptr);

    QLabel* NoticeLabel; // what the administrator must run, without the month close
    DataGrid* MonthsGrid;
    QPushButton* CloseButton;   // "Закрыть месяц"
    QPushButton* ReopenButton;  // "Открыть месяц"
    QPushButton* ChangesButton; // "Изменения после закрытия"
    QPushButton* ExitButton;    // "Выход"
    MonthChangesScreen changes;

    // Reads the months; open() then shows them modally.
    void prepare();
    void open();
    void closeMonth();
    void reopenMonth();
    void showChanges();

    // The months as the grid shows them.
    DataSet* months() const { return months_.get(); }

private:
    // The buttons follow the current month's state.
    void followCurrentMonth();
    // The current month, as (month, year); none without a row.
    std::optional<std::pair<int, int>> currentMonth() const;
    void reload(int month, int year);

    MonthCloseStore store_;
    std::unique_ptr<DataSet> months_;
};

} // namespace sdelka
