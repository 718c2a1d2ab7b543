/*
 * Guards writes against closed months, reads a month's close state, and closes or reopens months
 * under a month-wide lock. MonthGuard asks the database once per unchecked month, remembers the
 * months that answered open, and throws ClosedMonth at the first closed one. Where the month close
 * is not installed, the guards do nothing, while the store's changes refuse instead. close and
 * reopen take the month's exclusive advisory lock inside their transaction before reading the
 * closed flag, so they serialise with each other and with that month's ledger writes. State reads
 * can run alone or be opened through a Batch.
 */
#include "positions/month_close.h"

#include "core/calendar.h"
#include "data/statements.h"
#include "positions/ledger_statements.h"
#include "positions/month_close_statements.h"

#include <algorithm>

namespace sdelka {

// The key of the month's advisory lock, also used as :month_key by the ledger statements.
// year*100+month keeps months apart, so month 3 of year Y adds Y*100+3 to the fixed base.
qint64 monthLockKey(int month, int year) {
    return 0x5D0000000LL + year * 100 + month;
}

ClosedMonth::ClosedMonth(int month, int year)
    : Refusal(QStringLiteral("Месяц %1 %2 закрыт: изменения запрещены.")
                  .arg(monthNames().value(month - 1))
                  .arg(year)) {}

namespace {

QVariantMap monthParams(int month, int year) {
    return {{QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
}

} // namespace

// Throws at a closed month. An open one is remembered under key(day), so checked() skips it
// afterwards.
void MonthGuard::answered(const QDate& day, bool closed) {
    if (closed)
        throw ClosedMonth(day.month(), day.year());
    checked_.insert(key(day));
}

void MonthGuard::check(std::vector<QDate> days) {
    if (!installed())
        return;
    // Sorted, so the earliest closed month among the days is the one reported. Invalid dates are
    // skipped rather than queried.
    std::sort(days.begin(), days.end());
    for (const QDate& day : days) {
        if (!day.isValid() || checked(day))
            continue;
        answered(day, dm_.readInt(sql::MonthClosed, QStringLiteral("closed"),
                                  monthParams(day.month(), day.year())) > 0);
    }
}

void MonthGuard::checkPosition(int positionId) {
    if (!installed())
        return;
    DataSet month(dm_.ADO_DB, QStringLiteral("month"), sql::PositionMonthClosed);
    month.setParam(QStringLiteral("id"), positionId);
    month.open();
    // No row, meaning no such position, leaves nothing to check. Otherwise the answer is stored
    // under the first day of the position's month.
    if (month.isEmpty())
        return;
    answered(QDate(month.field(QStringLiteral("year")).toInt(),
                   month.field(QStringLiteral("month")).toInt(), 1),
             month.field(QStringLiteral("closed")).toInt() > 0);
}

void MonthGuard::checkListed(const QString& statement, const QVariantMap& params) {
    if (!installed())
        return;
    DataSet months(dm_.ADO_DB, QStringLiteral("months"), statement);
    for (auto it = params.begin(); it != params.end(); ++it)
        months.setParam(it.key(), it.value());
    months.open();
    std::vector<QDate> days;
    // The caller's statement must return year and month columns; each row becomes the first day of
    // its month.
    for (int r = 0; r < months.recordCount(); ++r)
        days.emplace_back(months.value(r, QStringLiteral("year")).toInt(),
                          months.value(r, QStringLiteral("month")).toInt(), 1);
    check(std::move(days));
}

QString closedNote(const MonthState& state) {
    if (!state.closed)
        return {};
    return QStringLiteral("Месяц закрыт %1").arg(state.at.date().toString(u"dd.MM.yyyy"));
}

namespace {

// Asks the database on each call whether the month-close objects exist.
bool monthCloseIn(Database& db) {
    return readInt(db, sql::MonthCloseInstalled, QStringLiteral("installed")) > 0;
}

// Returned unopened, so a caller can open it directly or through a batch.
std::unique_ptr<DataSet> latestRead(Database& db, int month, int year) {
    auto latest = std::make_unique<DataSet>(db, QStringLiteral("state"), sql::MonthState);
    latest->setParam(QStringLiteral("month"), month);
    latest->setParam(QStringLiteral("year"), year);
    return latest;
}

// A read that was never opened, or that found no close record, gives a default-constructed
// MonthState.
MonthState stateIn(const DataSet& latest) {
    if (!latest.isOpen() || latest.isEmpty())
        return {};
    return {latest.field(QStringLiteral("closed")).toInt() > 0,
            latest.field(QStringLiteral("at")).toDateTime()};
}

// The latest close or reopening of the month, where the month close is installed.
MonthState latestState(Database& db, int month, int year) {
    const auto latest = latestRead(db, month, year);
    latest->open();
    return stateIn(*latest);
}

} // namespace

MonthState readMonthState(Database& db, int month, int year) {
    if (!monthCloseIn(db))
        return {};
    return latestState(db, month, year);
}

QString closedNoteOf(Database& db, int month, int year) {
    return closedNote(readMonthState(db, month, year));
}

MonthStateRead::MonthStateRead(TDataModule6& dm, const QDate& day, Batch& batch) {
    // Without the month close, latest_ stays null and state() returns a default MonthState.
    if (!dm.monthCloseInstalled())
        return;
    latest_ = latestRead(dm.ADO_DB, day.month(), day.year());
    batch.open(*latest_);
}

MonthState MonthStateRead::state() const {
    return latest_ ? stateIn(*latest_) : MonthState{};
}

MonthState MonthCloseStore::state(int month, int year) {
    if (!installed())
        return {};
    return latestState(dm_.ADO_DB, month, year);
}

bool MonthCloseStore::lockMonth(int month, int year) {
    if (!installed())
        throw Refusal(monthCloseMissingText());
    // Must run inside the caller's transaction: the transaction-scoped exclusive lock holds until
    // that transaction ends, and the closed flag is read under it. A second workstation closing
    // the same month therefore waits, then sees the month closed.
    dm_.execute(sql::LedgerLockMonth, {{QStringLiteral("month_key"), monthLockKey(month, year)}});
    return dm_.readInt(sql::MonthClosed, QStringLiteral("closed"), monthParams(month, year)) > 0;
}

void MonthCloseStore::close(int month, int year) {
    const MonthRange range = monthRange(month, year);
    Transaction tx(dm_.ADO_DB);
    // The throw leaves before commit, so no close record is kept.
    if (lockMonth(month, year))
        throw Refusal(
            QStringLiteral("Месяц %1 %2 уже закрыт.").arg(monthNames().value(month - 1)).arg(year));
    // The new close record's id ties the snapshot of the first..next range to this close.
    const int id = record(month, year, true, {});
    dm_.execute(sql::InsertSnapshot, {{QStringLiteral("close_id"), id},
                                      {QStringLiteral("first"), range.first},
                                      {QStringLiteral("next"), range.next}});
    tx.commit();
}

void MonthCloseStore::reopen(int month, int year, const QString& reason) {
    // Whitespace alone counts as no reason, and the trimmed text is what gets stored.
    if (reason.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Укажите причину: без нее месяц не открывается."));
    Transaction tx(dm_.ADO_DB);
    if (!lockMonth(month, year))
        throw Refusal(
            QStringLiteral("Месяц %1 %2 не закрыт.").arg(monthNames().value(month - 1)).arg(year));
    record(month, year, false, reason.trimmed());
    tx.commit();
}

int MonthCloseStore::record(int month, int year, bool closed, const QString& reason) {
    QVariantMap row = monthParams(month, year);
    row.insert(QStringLiteral("closed"), closed);
    row.insert(QStringLiteral("app_role"), dm_.actor.role);
    row.insert(QStringLiteral("os_user"), dm_.actor.osUser);
    row.insert(QStringLiteral("host"), dm_.actor.host);
    row.insert(QStringLiteral("reason"), reason);
    // Close records pass an empty reason. The actor's role, OS user and host go with each record,
    // and the inserted id is returned.
    return dm_.executeReturning(sql::InsertClose, QStringLiteral("id"), row).toInt();
}

std::unique_ptr<DataSet> MonthCloseStore::openMonths() {
    auto months =
        std::make_unique<DataSet>(dm_.ADO_DB, QStringLiteral("months"), sql::ClosingMonths);
    months->open();
    return months;
}

namespace {

void requireMonthClose(Database& db) {
    if (!monthCloseIn(db))
        throw Refusal(monthCloseMissingText());
}

} // namespace

std::unique_ptr<DataSet> openCloseHistory(Database& db, int month, int year) {
    requireMonthClose(db);
    auto history = std::make_unique<DataSet>(db, QStringLiteral("history"), sql::MonthCloseHistory);
    history->setParam(QStringLiteral("month"), month);
    history->setParam(QStringLiteral("year"), year);
    history->open();
    return history;
}

std::unique_ptr<DataSet> openChangesSinceClose(Database& db, int month, int year) {
    requireMonthClose(db);
    const MonthRange range = monthRange(month, year);
    auto changes = std::make_unique<DataSet>(db, QStringLiteral("changes"), sql::ChangesSinceClose);
    changes->setParam(QStringLiteral("month"), month);
    changes->setParam(QStringLiteral("year"), year);
    changes->setParam(QStringLiteral("first"), range.first);
    changes->setParam(QStringLiteral("next"), range.next);
    changes->open();
    return changes;
}

QString monthCloseMissingText() {
    return QStringLiteral(
        "Закрытие месяцев не установлено в базе данных. Администратору: выполните "
        "«sdelka db upgrade» (или db/upgrade.sql) под владельцем схем базы.");
}

} // namespace sdelka
