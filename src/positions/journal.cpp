/*
 * Builds the change history's statements and opens them as data sets. It also records ledger
 * rebuilds when the journal is installed, and keeps a change reason on the database's transaction.
 * A filter adds its condition only when set, and openJournal binds a value under the same test, so
 * each placeholder gets its value. ChangeReason sets the reason when it is made and sets it back
 * to empty when it is destroyed.
 */
#include "positions/journal.h"

#include "core/calendar.h"
#include "positions/journal_statements.h"

namespace sdelka {

namespace {
const QString ReasonSetting = QStringLiteral("sdelka.reason");
}

const std::vector<std::pair<QString, QString>>& journalKinds() {
    static const std::vector<std::pair<QString, QString>> kinds = {
        {QStringLiteral("smena"), QStringLiteral("Позиции")},
        {QStringLiteral("fatigue"), QStringLiteral("Хоз. работы, ср. сдельная")},
        {QStringLiteral("norm"), QStringLiteral("Нормы и цены")},
        {QStringLiteral("oper"), QStringLiteral("Операции")},
        {QStringLiteral("gds_and_srv"), QStringLiteral("Изделия")},
        {QStringLiteral("person"), QStringLiteral("Работники")},
        {QStringLiteral("vid_oper"), QStringLiteral("Виды операций")},
        {QStringLiteral("item"), QStringLiteral("Группы")},
        {QStringLiteral("h_tabel"), QStringLiteral("Перестроения табеля")},
    };
    return kinds;
}

// A worker of 0 or less means all workers. Worker 12 with kind "norm" adds " and j.w_id=:worker
// and j.table_name=:kind".
QString journalStatement(const JournalFilter& filter) {
    QString conditions;
    if (filter.worker > 0)
        conditions += QStringLiteral(" and j.w_id=:worker");
    if (!filter.user.isEmpty())
        conditions += QStringLiteral(" and j.db_user=:user");
    if (!filter.kind.isEmpty())
        conditions += QStringLiteral(" and j.table_name=:kind");
    return sql::JournalRecords.arg(conditions);
}

std::unique_ptr<DataSet> openJournal(Database& db, const JournalFilter& filter) {
    auto records =
        std::make_unique<DataSet>(db, QStringLiteral("journal"), journalStatement(filter));
    // Both bounds are midnight of their date, so changes made on the `to` day itself fall outside
    // the range.
    records->setParam(QStringLiteral("from"), filter.from.startOfDay());
    records->setParam(QStringLiteral("to"), filter.to.startOfDay());
    if (filter.worker > 0)
        records->setParam(QStringLiteral("worker"), filter.worker);
    if (!filter.user.isEmpty())
        records->setParam(QStringLiteral("user"), filter.user);
    if (!filter.kind.isEmpty())
        records->setParam(QStringLiteral("kind"), filter.kind);
    records->open();
    return records;
}

std::unique_ptr<DataSet> openRowHistory(Database& db, const QString& table, qint64 row) {
    auto history = std::make_unique<DataSet>(db, QStringLiteral("history"), sql::RowHistory);
    history->setParam(QStringLiteral("table"), table);
    history->setParam(QStringLiteral("row"), row);
    history->open();
    return history;
}

// Where the journal is not installed the rebuild goes unrecorded, and this is not an error.
void recordRebuild(TDataModule6& dm, const QString& what) {
    if (dm.journalInstalled())
        dm.execute(sql::JournalRebuild, {{QStringLiteral("what"), what}});
}

QString journalMissingText() {
    return QStringLiteral("Журнал изменений не установлен в базе данных: изменения не "
                          "записываются. Администратору: выполните «sdelka db upgrade» (или "
                          "db/upgrade.sql) под владельцем схем базы.");
}

ChangeReason::ChangeReason(Database& db, const QString& reason) : db_(db) {
    // The reason is trimmed, so a reason of blanks becomes empty.
    db_.setTransactionValue(ReasonSetting, reason.trimmed());
}

ChangeReason::~ChangeReason() {
    db_.setTransactionValue(ReasonSetting, {});
}

} // namespace sdelka
