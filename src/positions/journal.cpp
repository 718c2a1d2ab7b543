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

std::unique_ptr<DataSet> openJournal(Database& db, const JournalFilter& filter) {
    auto records = std::make_unique<DataSet>(db, QStringLiteral("journal"), sql::JournalRecords);
    records->setParam(QStringLiteral("from"), filter.from.startOfDay());
    records->setParam(QStringLiteral("to"), filter.to.startOfDay());
    records->setParam(QStringLiteral("worker"), filter.worker);
    records->setParam(QStringLiteral("user"), filter.user);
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
    db_.setTransactionValue(ReasonSetting, reason.trimmed());
}

ChangeReason::~ChangeReason() {
    db_.setTransactionValue(ReasonSetting, {});
}

} // namespace sdelka
