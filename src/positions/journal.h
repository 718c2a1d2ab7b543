#pragma once

#include "data/data_module.h"
#include "data/dataset.h"

#include <QDate>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace sdelka {

// What the change history's screen and export choose: changes made from `from` up to `to`
// (not included), of one worker, database user or kind of record, or of all.
struct JournalFilter {
    QDate from;
    QDate to;
    int worker = 0;
    QString user;
    QString kind; // a table of journalKinds(), or all
};

// The kinds of record as the journal names them: the table and the words for it.
const std::vector<std::pair<QString, QString>>& journalKinds();

// The records the filter chooses, newest first: "id", "at", "table_name", "row_id",
// "action_name", "kind_name", "who", "w_id", "fio", "day", "changes", "db_user", "reason".
std::unique_ptr<DataSet> openJournal(Database& db, const JournalFilter& filter);
// Its statement for the filters chosen.
QString journalStatement(const JournalFilter& filter);
// Every version of one row of a journalled table ("smena", "fatigue", …), oldest first: "at",
// "action", "action_name", "who", "changes", "reason".
std::unique_ptr<DataSet> openRowHistory(Database& db, const QString& table, qint64 row);

// Records a rebuild of the hours ledger, in the rebuild's transaction, where the database keeps
// the history.
void recordRebuild(TDataModule6& dm, const QString& what);

// What the program says where the database keeps no history.
QString journalMissingText();

// Asks the change history to keep a reason with the writes made while it lives (the save of a
// reopened month's position); an empty reason keeps none.
class ChangeReason {
public:
    ChangeReason(Database& db, const QString& reason);
    ~ChangeReason();
    ChangeReason(const ChangeReason&) = delete;
    ChangeReason& operator=(const ChangeReason&) = delete;

private:
    Database& db_;
};

} // namespace sdelka
