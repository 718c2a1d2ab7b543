/*
 * Seeds the month-timesheet benchmark database and supplies helpers for the benchmarks that query
 * it. timesheetTable passes benchDatabase a seeding lambda that fills about two million positions
 * and checks their count. The lambda then adds household and piecework entries for two months and
 * rebuilds the hours ledger. The other functions build SQL fragments for day columns, prepare and
 * bind month queries, and read their results.
 */
#include "timesheet_data.h"

#include "core/calendar.h"
#include "positions/hours_ledger.h"

#include <QSqlError>
#include <QSqlRecord>

#include <stdexcept>
#include <string>

namespace sdelka::bench::timesheet_data {

namespace {

// Only the first 22 weekdays (isodow below 6) of a month get entries.
constexpr int WorkingDays = 22;
// Seeding throws unless the smena table ends up with exactly this many rows.
constexpr int TotalPositions = 2000000;
// The other months hold as many positions a day as the register's large table.
constexpr int PositionsPerDay = 400;
// Months before the timesheet's month whose ledger is built as well.
constexpr int LedgerMonthsBefore = 12;

// Household works (two entries, on the same keys on some days) and average piecework of every
// worker on each of the first 22 working days of the month, the group changing from day to day.
void addEntries(BenchDatabase& b, int month, int year) {
    // Inserts three rows per weekday and worker: 22 × 300 × 3 = 19,800 rows a month. The row with
    // n = 3 goes to id_o 7778 at price 150; the others go to 7777 at 120. id_nom alternates
    // between 50 and 51 with (w + day) % 2. The trailing analyze refreshes the planner's
    // statistics for the new rows.
    b.exec(QStringLiteral(
               "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
               "i_smena, cnt, price, i_holiday, i_night) "
               "select 50 + (w + day) % 2, case when n = 3 then 7778 else 7777 end, w, d, %1, "
               "%2, 1, 1 + (w + n + day) % 4, case when n = 3 then 150 else 120 end, 0, "
               "case n when 1 then 0 when 2 then ((w + day) % 3 = 0)::int else w % 2 end "
               "from (select d::date, extract(day from d)::int as day from "
               "generate_series(make_date(%2, %1, 1), make_date(%2, %1, 1) + interval '1 month' "
               "- interval '1 day', interval '1 day') d where extract(isodow from d) < 6 "
               "order by d limit %4) days, generate_series(1, %3) w, generate_series(1, 3) n "
               "order by d, w, n;"
               "analyze accounts_dep.fatigue;")
               .arg(month)
               .arg(year)
               .arg(Workers)
               .arg(WorkingDays));
}

} // namespace

BenchDatabase& timesheetTable() {
    return benchDatabase(QStringLiteral("bench_timesheets"), [](BenchDatabase& b) {
        b.seedCatalog(Workers);
        b.exec(QStringLiteral("insert into cmn_classifier.item(id, id_level, s_code, s_caption, "
                              "b_excluded) values (51, 2, '51', 'Ремонт', 0)"));
        // The month's share is 300 × 4 × 22 = 26,400. That leaves (2,000,000 − 26,400) / 400 =
        // 4,934 earlier days of 400 positions each, which divides exactly.
        const int monthPositions = Workers * 4 * WorkingDays;
        const QDate first(Year, Month, 1);
        b.fillWithoutIndexes(QStringLiteral("accounts_dep.smena"), [&] {
            b.addDays(first.addDays(-1), (TotalPositions - monthPositions) / PositionsPerDay,
                      PositionsPerDay);
        });
        b.addMonth(Month, Year, Workers);
        const int positions =
            b.dm().readInt(QStringLiteral("select count(*) as cnt from accounts_dep.smena"),
                           QStringLiteral("cnt"));
        // Any mismatch between the seeded days and the month's positions stops the seeding here.
        if (positions != TotalPositions)
            throw std::runtime_error("the table holds " + std::to_string(positions) +
                                     " positions instead of " + std::to_string(TotalPositions));
        const QDate before = first.addMonths(-1);
        addEntries(b, before.month(), before.year());
        addEntries(b, Month, Year);

        // Rebuilds the twelve preceding months, oldest first, then the timesheet's month. The
        // household ledger is rebuilt only for the two months that addEntries filled.
        HoursLedger ledger(b.dm());
        for (int m = LedgerMonthsBefore; m >= 1; --m) {
            const QDate month = first.addMonths(-m);
            ledger.rebuildMonth(month.month(), month.year());
        }
        ledger.rebuildMonth(Month, Year);
        ledger.rebuildHouseholdMonth(before.month(), before.year());
        ledger.rebuildHouseholdMonth(Month, Year);
        // Refreshes the ledger table's statistics after the rebuilds, before any benchmark queries
        // it.
        b.exec(QStringLiteral("analyze accounts_dep.h_tabel"));
    });
}

// With the prefix "h.", the list runs "h.d1" to "h.d31".
QStringList dayColumns(const QString& prefix) {
    QStringList columns;
    for (int d = 1; d <= 31; ++d)
        columns << prefix + QStringLiteral("d%1").arg(d);
    return columns;
}

QString daySums() {
    QStringList sums;
    for (int d = 1; d <= 31; ++d)
        sums << QStringLiteral("sum(h.d%1) as d%1").arg(d);
    return sums.join(QStringLiteral(", "));
}

// Throws with the driver's message if execution fails. Each row holds one value per result column,
// in column order.
Rows readSums(QSqlQuery& query) {
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
    Rows rows;
    const int columns = query.record().count();
    while (query.next()) {
        std::vector<QVariant> row(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row[std::size_t(c)] = query.value(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Numerics come back as exact text because of HighPrecision. :kind is bound only when the SQL
// names it, so callers without it can leave the default.
QSqlQuery monthQuery(Database& db, const QString& sql, int kind) {
    QSqlQuery query(driverConnection(db));
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    const MonthRange range = monthRange(Month, Year);
    query.bindValue(QStringLiteral(":first"), range.first);
    query.bindValue(QStringLiteral(":next"), range.next);
    if (sql.contains(QLatin1String(":year"))) {
        query.bindValue(QStringLiteral(":year"), Year);
        query.bindValue(QStringLiteral(":month"), Month);
    }
    if (sql.contains(QLatin1String(":kind")))
        query.bindValue(QStringLiteral(":kind"), kind);
    return query;
}

// Counts the non-null values in the columns from 0 through d31 across all records.
int readAll(const DataSet& set) {
    int filled = 0;
    // Every timesheet ends with its day columns.
    const int columns = set.fieldIndex(QStringLiteral("d31")) + 1;
    for (int r = 0; r < set.recordCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            filled += set.value(r, c).isNull() ? 0 : 1;
    }
    return filled;
}

} // namespace sdelka::bench::timesheet_data
