/*
 * Keeps ledger rows in step by sending day rules and whole-month rebuilds to the database. Every
 * row write takes a row lock first, built from lockParams. When the month guard is installed, each
 * month is also checked once to see whether it is closed. In the batched form those checks wait in
 * checks_ until answerChecks reads them after the batch has run. Day rules and month inserts are
 * statement templates filled with day columns. Rebuilds run in one transaction: lock the month,
 * delete its rows, insert them anew, record the rebuild, commit.
 */
#include "positions/hours_ledger.h"

#include <algorithm>
#include <utility>

#include "core/calendar.h"
#include "positions/journal.h"
#include "positions/ledger_statements.h"
#include "positions/month_close.h"

namespace sdelka {

namespace {

// The lock key of one ledger row of a worker (the month's own key is monthLockKey).
int rowKey(int shift, int month, int year) {
    // The month takes the two lowest digits, the year the next four and the shift the millions.
    // Shift 2, March 2024 gives 2*1000000 + 2024*100 + 3 = 2202403.
    return shift * 1000000 + year * 100 + month;
}

// Household rows use the same parameters with shift 0 (see householdParams).
QVariantMap rowParams(int workerId, int shift, const QDate& day) {
    return {{QStringLiteral("w_id"), workerId},
            {QStringLiteral("smena"), shift},
            {QStringLiteral("month"), day.month()},
            {QStringLiteral("year"), day.year()},
            {QStringLiteral("day"), day}};
}

} // namespace

void HoursLedger::closeLedgerLists() {
    for (DataSet* set : {&dm_.H_Tabel_1, &dm_.H_Tabel_2, &dm_.H_Tabel_3})
        set->close();
}

// month_key is the same key lockMonth sends for a rebuild, so a row write and a rebuild of the
// same month meet on one key; w_id and row_key single out the row.
QVariantMap HoursLedger::lockParams(int workerId, int shift, const QDate& day) {
    return {{QStringLiteral("month_key"), monthLockKey(day.month(), day.year())},
            {QStringLiteral("w_id"), workerId},
            {QStringLiteral("row_key"), rowKey(shift, day.month(), day.year())}};
}

// Runs the lock in a batch of its own and answers the month check at once, before the caller
// writes anything.
void HoursLedger::lock(int workerId, int shift, const QDate& day) {
    Batch batch(dm_.ADO_DB);
    lock(batch, workerId, shift, day);
    batch.run();
    answerChecks(batch);
}

void HoursLedger::lock(Batch& batch, int workerId, int shift, const QDate& day) {
    QVariantMap params = lockParams(workerId, shift, day);
    // A month counts as asked when the guard has already checked it, or when a check for it is
    // still waiting in checks_. So one batch that locks 3 and 17 March adds the checking statement
    // for 3 March only; 17 March gets the plain checked lock.
    const auto asked = [&](const QDate& d) {
        return guard_.checked(d) || std::any_of(checks_.begin(), checks_.end(), [&](const auto& c) {
                   return c.second.year() == d.year() && c.second.month() == d.month();
               });
    };
    // Without the month close installed there is nothing to check, only the lock.
    if (!guard_.installed()) {
        batch.add(sql::LedgerLockRow, params);
    } else if (asked(day)) {
        batch.add(sql::LedgerLockCheckedRow, params);
    } else {
        // Only the checking statement needs the month and year.
        params.insert(QStringLiteral("month"), day.month());
        params.insert(QStringLiteral("year"), day.year());
        // batch.add gives the statement's number, which answerChecks later uses to read that
        // statement's "closed" value.
        checks_.emplace_back(batch.add(sql::LedgerCheckAndLockRow, params), day);
    }
}

void HoursLedger::answerChecks(const Batch& batch) {
    // checks_ is emptied before the answers are read, so a later batch never reads statement
    // numbers that belong to this one.
    const auto checks = std::exchange(checks_, {});
    for (const auto& [index, day] : checks)
        guard_.answered(day, batch.first(index, QStringLiteral("closed")).toInt() > 0);
}

void HoursLedger::writeDayLocked(Batch& batch, int workerId, int shift, const QDate& day) {
    closeLedgerLists();
    batch.add(ledgerDayStatement(day), rowParams(workerId, shift, day));
}

// A rebuild takes the month's own key, then has the guard check the month through its first day.
void HoursLedger::lockMonth(int month, int year) {
    dm_.execute(sql::LedgerLockMonth, {{QStringLiteral("month_key"), monthLockKey(month, year)}});
    guard_.check({QDate(year, month, 1)});
}

namespace {

// A day rule's text: %1 the day's column, %2 the other day columns and %3 their count.
QString dayRule(const QString& statement, const QDate& day) {
    // The loop runs to 31 whatever the month's length, so there are always 30 other columns. For
    // day 5: %1 is 5, %2 is "d1,d2,d3,d4,d6,…,d31" and %3 is 30.
    QStringList otherDays;
    for (int d = 1; d <= 31; ++d) {
        if (d != day.day())
            otherDays << QStringLiteral("d%1").arg(d);
    }
    return statement.arg(day.day()).arg(otherDays.join(QLatin1Char(','))).arg(otherDays.size());
}

// The day columns of a month of that many days, "d1, d2, ...", and each day's part, in order.
QString dayColumns(int days) {
    // dayColumns(3) gives "d1, d2, d3"; dayParts(3, "x%1") gives "x1, x2, x3". Both list days 1 to
    // days in the same order, so each column lines up with its part.
    QStringList columns;
    for (int d = 1; d <= days; ++d)
        columns << QStringLiteral("d%1").arg(d);
    return columns.join(QStringLiteral(", "));
}
QString dayParts(int days, const QString& part) {
    QStringList parts;
    for (int d = 1; d <= days; ++d)
        parts << part.arg(d);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString ledgerDayStatement(const QDate& day) {
    return dayRule(sql::LedgerDay, day);
}

QString householdDayStatement(const QDate& day) {
    return dayRule(sql::HouseholdLedgerDay, day);
}

// Day d's part sums the hours of the date :first + (d-1), so d1 is :first itself. A 30-day month
// has no d31 in the insert.
QString ledgerMonthInsertStatement(int days) {
    return sql::LedgerInsertMonth.arg(
        dayColumns(days), dayParts(days, QStringLiteral("sum(coalesce(s.time, 0)) filter (where "
                                                        "s.data=:first::date+(%1-1))")));
}

QString householdMonthInsertStatement(int days) {
    return sql::HouseholdLedgerInsertMonth.arg(
        dayColumns(days),
        dayParts(days, QStringLiteral("sum(f.cnt) filter (where f.d_date=:first::date+(%1-1))")));
}

void HoursLedger::writeDayLocked(int workerId, int shift, const QDate& day) {
    closeLedgerLists();
    dm_.execute(ledgerDayStatement(day), rowParams(workerId, shift, day));
}

namespace {

// Shift 0 marks a household row; the kind, day/night kind and group are added to the row's keys.
QVariantMap householdParams(const HouseholdKey& key, const QDate& day) {
    QVariantMap params = rowParams(key.worker, 0, day);
    params.insert(QStringLiteral("i_type"), key.kind);
    params.insert(QStringLiteral("i_night"), key.night);
    params.insert(QStringLiteral("id_nom"), key.group);
    return params;
}

} // namespace

void HoursLedger::writeHouseholdDayLocked(Batch& batch, const HouseholdKey& key, const QDate& day) {
    batch.add(householdDayStatement(day), householdParams(key, day));
}

// Progress is reported only once, after the commit, as (days, days).
int HoursLedger::rebuildHouseholdMonth(int month, int year, const Progress& progress) {
    const MonthRange range = monthRange(month, year);
    const QVariantMap params{{QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
    Transaction tx(dm_.ADO_DB);
    lockMonth(month, year);
    dm_.execute(sql::HouseholdLedgerDeleteMonth, params);
    QVariantMap insertParams = params;
    insertParams.insert(QStringLiteral("first"), range.first);
    insertParams.insert(QStringLiteral("next"), range.next);
    const int rows = dm_.execute(householdMonthInsertStatement(range.days()), insertParams);
    recordRebuild(dm_, QStringLiteral("Перестроены хоз. работы и ср. сдельная за %1.%2: строк %3")
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(year)
                           .arg(rows));
    tx.commit();
    if (progress)
        progress(range.days(), range.days());
    return rows;
}

// The lock, and with it the month check, comes before the write in the same transaction. A closed
// month is therefore refused before any cell is written.
void HoursLedger::updateDay(int workerId, int shift, const QDate& day) {
    Transaction tx(dm_.ADO_DB);
    lock(workerId, shift, day);
    writeDayLocked(workerId, shift, day);
    tx.commit();
}

// The lists are closed before the transaction starts. The progress callback gets 1 once the old
// rows are deleted, then (days, days) before the commit.
int HoursLedger::rebuildMonth(int month, int year, const Progress& progress) {
    closeLedgerLists();
    const MonthRange range = monthRange(month, year);
    const int days = range.days();
    const QVariantMap params{{QStringLiteral("month"), month},
                             {QStringLiteral("year"), year},
                             {QStringLiteral("first"), range.first},
                             {QStringLiteral("next"), range.next}};
    Transaction tx(dm_.ADO_DB);
    lockMonth(month, year);
    dm_.execute(sql::LedgerDeleteMonth, params);
    if (progress)
        progress(1, days);
    const int rows = dm_.execute(ledgerMonthInsertStatement(days), params);
    recordRebuild(dm_, QStringLiteral("Перестроен табель по сменам за %1.%2: строк %3")
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(year)
                           .arg(rows));
    if (progress)
        progress(days, days);
    tx.commit();
    return rows;
}

} // namespace sdelka
