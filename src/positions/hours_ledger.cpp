#include "positions/hours_ledger.h"

#include "core/calendar.h"
#include "positions/ledger_statements.h"

#include <map>

namespace sdelka {

namespace {

// Lock keys: the month (shared by day rules, exclusive for a rebuild) and one row of a worker.
qint64 monthKey(int month, int year) {
    return 0x5D0000000LL + year * 100 + month;
}
int rowKey(int shift, int month, int year) {
    return shift * 1000000 + year * 100 + month;
}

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

QVariantMap HoursLedger::lockParams(int workerId, int shift, const QDate& day) {
    return {{QStringLiteral("month_key"), monthKey(day.month(), day.year())},
            {QStringLiteral("w_id"), workerId},
            {QStringLiteral("row_key"), rowKey(shift, day.month(), day.year())}};
}

void HoursLedger::lock(int workerId, int shift, const QDate& day) {
    dm_.execute(sql::LedgerLockRow, lockParams(workerId, shift, day));
}

namespace {

// A day rule's text: %1 the day's column, %2 the other day columns and %3 their count.
QString dayRule(const QString& statement, const QDate& day) {
    QStringList otherDays;
    for (int d = 1; d <= 31; ++d) {
        if (d != day.day())
            otherDays << QStringLiteral("d%1").arg(d);
    }
    return statement.arg(day.day()).arg(otherDays.join(QLatin1Char(','))).arg(otherDays.size());
}

// The day columns of a month of that many days, "d1, d2, ...", and each day's part, in order.
QString dayColumns(int days) {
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

QString ledgerMonthInsertStatement(int days) {
    return sql::LedgerInsertMonth.arg(dayColumns(days),
                                      dayParts(days, QStringLiteral(":a%1::int[]")));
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

void HoursLedger::writeHouseholdDayLocked(const HouseholdKey& key, const QDate& day) {
    QVariantMap params = rowParams(key.worker, 0, day);
    params.insert(QStringLiteral("i_type"), key.kind);
    params.insert(QStringLiteral("i_night"), key.night);
    params.insert(QStringLiteral("id_nom"), key.group);
    dm_.execute(householdDayStatement(day), params);
}

void HoursLedger::rebuildHouseholdMonth(int month, int year, const Progress& progress) {
    const MonthRange range = monthRange(month, year);
    const QVariantMap params{{QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
    Transaction tx(dm_.ADO_DB);
    dm_.execute(sql::LedgerLockMonth, {{QStringLiteral("month_key"), monthKey(month, year)}});
    dm_.execute(sql::HouseholdLedgerDeleteMonth, params);
    QVariantMap insertParams = params;
    insertParams.insert(QStringLiteral("first"), range.first);
    insertParams.insert(QStringLiteral("next"), range.next);
    dm_.execute(householdMonthInsertStatement(range.days()), insertParams);
    tx.commit();
    if (progress)
        progress(range.days(), range.days());
}

void HoursLedger::updateDay(int workerId, int shift, const QDate& day) {
    Transaction tx(dm_.ADO_DB);
    lock(workerId, shift, day);
    writeDayLocked(workerId, shift, day);
    tx.commit();
}

void HoursLedger::rebuildMonth(int month, int year, const Progress& progress) {
    closeLedgerLists();
    const MonthRange range = monthRange(month, year);
    const int days = range.days();
    const QVariantMap monthParams{{QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
    Transaction tx(dm_.ADO_DB);
    dm_.execute(sql::LedgerLockMonth, {{QStringLiteral("month_key"), monthKey(month, year)}});
    dm_.execute(sql::LedgerDeleteMonth, monthParams);

    // The month's day sums are read at once and taken day by day, and the month's rows
    // written at once: one row per worker and shift that has a position in the month, each
    // day's cell its hours.
    std::map<std::pair<int, int>, std::vector<QString>> rows; // (shift, worker) -> day cells
    DataSet hours(dm_.ADO_DB, QStringLiteral("monthHours"), sql::LedgerMonthHours);
    hours.setParam(QStringLiteral("first"), range.first);
    hours.setParam(QStringLiteral("next"), range.next);
    hours.open();
    const int dayField = hours.fieldIndex(QStringLiteral("data"));
    const int shiftField = hours.fieldIndex(QStringLiteral("smena"));
    const int workerField = hours.fieldIndex(QStringLiteral("w_id"));
    const int hoursField = hours.fieldIndex(QStringLiteral("tim"));
    int r = 0;
    for (int day = 1; day <= days; ++day) {
        for (; r < hours.recordCount() && hours.cell(r, dayField).toDate().day() == day; ++r) {
            auto& cells =
                rows[{hours.cell(r, shiftField).toInt(), hours.cell(r, workerField).toInt()}];
            if (cells.empty())
                cells.assign(days, QStringLiteral("NULL"));
            cells[day - 1] = QString::number(hours.cell(r, hoursField).toInt());
        }
        if (progress)
            progress(day, days);
    }
    if (!rows.empty())
        insertMonth(month, year, days, rows);
    tx.commit();
}

void HoursLedger::insertMonth(int month, int year, int days,
                              const std::map<std::pair<int, int>, std::vector<QString>>& rows) {
    auto array = [](const QStringList& items) {
        return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    };
    QStringList shifts, workers;
    std::vector<QStringList> cells(days);
    for (const auto& [key, dayCells] : rows) {
        shifts << QString::number(key.first);
        workers << QString::number(key.second);
        for (int d = 0; d < days; ++d)
            cells[d] << dayCells[d];
    }
    QVariantMap params{{QStringLiteral("month"), month},
                       {QStringLiteral("year"), year},
                       {QStringLiteral("smena"), array(shifts)},
                       {QStringLiteral("w_id"), array(workers)}};
    for (int d = 1; d <= days; ++d)
        params.insert(QStringLiteral("a%1").arg(d), array(cells[d - 1]));
    dm_.execute(ledgerMonthInsertStatement(days), params);
}

} // namespace sdelka
