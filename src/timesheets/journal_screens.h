#pragma once

#include "positions/journal.h"
#include "spreadsheet/spreadsheet_writer.h"
#include "widgets/data_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace sdelka {

// "История позиции" and the history of any other journalled row: every version, oldest first,
// with who, when, what changed (old → new) and why, its deletion included.
class RowHistoryScreen : public QDialog {
    Q_OBJECT
public:
    explicit RowHistoryScreen(TDataModule6& dm, QWidget* parent = nullptr);

    QLabel* NoticeLabel; // what the administrator must run, without the journal
    DataGrid* HistoryGrid;
    QPushButton* ExitButton; // "Выход"

    // Reads the row's versions under the title; open() then shows them modally.
    void prepare(const QString& table, qint64 row, const QString& title);
    void open(const QString& table, qint64 row, const QString& title);
    // The history of a position of the register.
    void openPosition(int positionId);

    DataSet* versions() const { return versions_.get(); }

private:
    TDataModule6& dm_;
    std::unique_ptr<DataSet> versions_;
};

// "Журнал изменений": the changes of a period, of one worker, user or kind of record, or of all,
// newest first; a double click shows the history of the record's row; "Excel" writes the list.
class JournalScreen : public QDialog {
    Q_OBJECT
public:
    JournalScreen(TDataModule6& dm, RowHistoryScreen& history, QWidget* parent = nullptr);

    QLabel* NoticeLabel;
    QDateEdit* FromDate;
    QDateEdit* ToDate; // the last day shown
    QComboBox* WorkerBox;
    QComboBox* UserBox;
    QComboBox* KindBox;
    QPushButton* ShowButton; // "Показать"
    DataGrid* JournalGrid;
    QPushButton* ExcelButton; // "Excel"
    QPushButton* ExitButton;  // "Выход"

    // The current month up to today, everyone and everything; open() then shows it modally.
    void prepare(const QDate& day);
    void open(const QDate& day);
    // Reads the records the filter chooses.
    void showRecords();
    void exportToSpreadsheet();
    void openCurrentHistory();
    SpreadsheetWriter& writer() { return writer_; }

    JournalFilter filter() const;
    DataSet* records() const { return records_.get(); }

private:
    void fillChoices();

    TDataModule6& dm_;
    RowHistoryScreen& history_;
    SpreadsheetWriter writer_;
    std::unique_ptr<DataSet> records_;
};

} // namespace sdelka
