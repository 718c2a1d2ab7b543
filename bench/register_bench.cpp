// The register's day lists on a small and a large table, and the month rebuild of the hours
// ledger against single statements per worker and day and against the bare set-based statement
// that gives the same ledger.
#include "bench_checks.h"
#include "bench_data.h"
#include "comparisons.h"
#include "core/calendar.h"
#include "data/placeholders.h"
#include "ledger_rows.h"
#include "positions/hours_ledger.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace sdelka;
using namespace sdelka::bench;

namespace {

const QDate ListDay(2026, 11, 18);
constexpr int PositionsPerDay = 400;

// The table of positions with `total` rows, the same `PositionsPerDay` on every day.
BenchDatabase& positionsTable(int total) {
    return benchDatabase(QStringLiteral("bench_positions_%1").arg(total),
                         [total](BenchDatabase& b) {
                             b.seedCatalog(300);
                             const int days = total / PositionsPerDay;
                             // The listed day sits in the middle of the table's dates.
                             b.addDays(ListDay.addDays(days / 2), days, PositionsPerDay);
                         });
}

void loadDayLists(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = positionsTable(int(state.range(0)));
        TDataModule6& dm = table.dm();
        dm.setShiftParams(ListDay, QStringLiteral("ta"));
        // What the four lists must show between them: every position of the day not marked
        // hidden, as the server counts them.
        const int expected = dm.readInt(
            QStringLiteral("select count(*) as cnt from accounts_dep.smena where data=:data and "
                           "ok<>:ok"),
            QStringLiteral("cnt"),
            {{QStringLiteral("data"), ListDay}, {QStringLiteral("ok"), QStringLiteral("ta")}});
        if (!verified(state, expected > 0, "the listed day holds no positions"))
            return;
        int rows = 0;
        for (auto _ : state) {
            rows = 0;
            for (int shift = 1; shift <= 4; ++shift) {
                DataSet& list = dm.shiftList(shift);
                list.reopen();
                rows += list.recordCount();
            }
            if (rows != expected) {
                verified(state, false,
                         "the day lists read " + std::to_string(rows) + " rows of the day's " +
                             std::to_string(expected));
                break;
            }
        }
        state.counters["rows"] = rows;
    });
}
BENCHMARK(loadDayLists)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);

AddComparison lists{{"four day lists, 2,000,000 vs 20,000 positions in the table",
                     "loadDayLists/20000", "loadDayLists/2000000", 1.5}};

// The same four lists read as the program read them before money was exact: every numeric
// column as a double, every field of every row taken once.
void loadDayListsAsDoubles(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = positionsTable(int(state.range(0)));
        TDataModule6& dm = table.dm();
        std::vector<QSqlQuery> lists;
        for (int shift = 1; shift <= 4; ++shift) {
            const PositionalStatement statement = toPositional(dm.shiftList(shift).sql());
            QSqlQuery query(driverConnection(table.db()));
            query.setForwardOnly(true);
            query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            if (!query.prepare(statement.sql))
                throw std::runtime_error(query.lastError().text().toStdString());
            for (int i = 0; i < statement.names.size(); ++i)
                query.bindValue(i, statement.names[i] == QLatin1String("ok")
                                       ? QVariant(QStringLiteral("ta"))
                                       : QVariant(ListDay));
            lists.push_back(std::move(query));
        }
        int rows = 0;
        for (auto _ : state) {
            rows = 0;
            for (QSqlQuery& query : lists) {
                if (!query.exec())
                    throw std::runtime_error(query.lastError().text().toStdString());
                const int columns = query.record().count();
                while (query.next()) {
                    for (int c = 0; c < columns; ++c)
                        benchmark::DoNotOptimize(query.value(c));
                    ++rows;
                }
            }
            if (!verified(state, rows > 0, "the day lists read no rows"))
                break;
        }
        state.counters["rows"] = rows;
    });
}
BENCHMARK(loadDayListsAsDoubles)->Arg(2000000)->Unit(benchmark::kMillisecond);

AddComparison exactLists{{"four day lists, 2,000,000 positions: money read exactly vs as doubles",
                          "loadDayListsAsDoubles/2000000", "loadDayLists/2000000", 1.5}};

constexpr int RebuildMonth = 3;
constexpr int RebuildYear = 2027;

BenchDatabase& monthTable() {
    return benchDatabase(QStringLiteral("bench_rebuild"), [](BenchDatabase& b) {
        b.seedCatalog(300);
        b.addMonth(RebuildMonth, RebuildYear, 300);
    });
}

// The rebuild as single statements: a count and a write per worker, shift and day, each
// statement assembled with its values in the text.
void rebuildStatementByStatement(TDataModule6& dm, int month, int year) {
    dm.execute(QStringLiteral("delete from accounts_dep.h_tabel where smena>0 and "
                              "month=%1 and year=%2")
                   .arg(month)
                   .arg(year));
    DataSet dt(dm.ADO_DB, QStringLiteral("dt"),
               QStringLiteral(" select smena, w_id, sum(time) as tim from accounts_dep.smena "
                              "where data=:data group by smena,w_id;"));
    const int days = QDate(year, month, 1).daysInMonth();
    for (int day = 1; day <= days; ++day) {
        dt.setParam(QStringLiteral("data"),
                    QStringLiteral("%1.%2.%3").arg(day).arg(month).arg(year));
        dt.reopen();
        for (int r = 0; r < dt.recordCount(); ++r) {
            const int shift = dt.value(r, QStringLiteral("smena")).toInt();
            const int worker = dt.value(r, QStringLiteral("w_id")).toInt();
            const int hours = dt.value(r, QStringLiteral("tim")).toInt();
            const QString key = QStringLiteral("w_id=%1 and smena=%2 and month=%3 and year=%4")
                                    .arg(worker)
                                    .arg(shift)
                                    .arg(month)
                                    .arg(year);
            const int cnt = dm.readInt(
                QStringLiteral(
                    "select count(w_id) as cnt from accounts_dep.h_tabel h_tabel where ") +
                    key,
                QStringLiteral("cnt"));
            if (cnt != 0)
                dm.execute(QStringLiteral("update accounts_dep.h_tabel set d%1='%2' where ")
                               .arg(day)
                               .arg(hours) +
                           key);
            else
                dm.execute(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, "
                                          "year, d%1) values(%2, %3, %4, %5, %6)")
                               .arg(day)
                               .arg(shift)
                               .arg(worker)
                               .arg(month)
                               .arg(year)
                               .arg(hours));
        }
        dt.close();
    }
}

// The rebuild as the bare set-based statements that give the same ledger: the month's
// piecework rows deleted, then one row per shift and worker inserted, each day's cell the hours
// of that day's positions, summed in one grouped pass over the month.
BareRebuild bareRebuild(Database& db) {
    const MonthRange range = monthRange(RebuildMonth, RebuildYear);
    return BareRebuild(
        db,
        QStringLiteral(
            "delete from accounts_dep.h_tabel where smena>0 and month=:month and year=:year"),
        QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, %1) select "
                       "s.smena, s.w_id, :month, :year, %2 from accounts_dep.smena s where "
                       "s.data>=:first and s.data<:next and s.smena>0 group by s.smena, s.w_id")
            .arg(dayColumnList(range.days()),
                 daySumList(range.first, range.days(),
                            QStringLiteral("sum(coalesce(s.time, 0)) filter (where s.data=%1)"))),
        {{QStringLiteral("month"), RebuildMonth},
         {QStringLiteral("year"), RebuildYear},
         {QStringLiteral("first"), range.first},
         {QStringLiteral("next"), range.next}});
}

// Empties the month of the ledger, so a rebuild has to write every row itself.
void clearLedgerMonth(BenchDatabase& table) {
    table.exec(QStringLiteral("delete from accounts_dep.h_tabel where month=%1 and year=%2")
                   .arg(RebuildMonth)
                   .arg(RebuildYear));
}

const QString PieceworkRows = QStringLiteral("smena>0");
const std::string StatementByStatement = "statement by statement";
const std::string BareStatement = "by the bare statement";
const std::string Ledger = "by the ledger";

// What each rebuild left, once it ran; each must leave the same rows as the others.
RebuiltLedgers& rebuilt() {
    static RebuiltLedgers ledgers;
    return ledgers;
}

LedgerRows monthRows(BenchDatabase& table) {
    return ledgerRows(table.dm(), PieceworkRows, RebuildMonth, RebuildYear);
}

void rebuildSingleStatements(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = monthTable();
        clearLedgerMonth(table);
        for (auto _ : state)
            rebuildStatementByStatement(table.dm(), RebuildMonth, RebuildYear);
        rebuilt().keep(state, StatementByStatement, monthRows(table));
    });
}
BENCHMARK(rebuildSingleStatements)->Unit(benchmark::kMillisecond)->Iterations(1);

void rebuildBareStatement(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = monthTable();
        BareRebuild bare = bareRebuild(table.db());
        clearLedgerMonth(table);
        for (auto _ : state)
            bare.run();
        rebuilt().keep(state, BareStatement, monthRows(table));
    });
}
BENCHMARK(rebuildBareStatement)->Unit(benchmark::kMillisecond)->UseRealTime();

void rebuildLedger(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = monthTable();
        TDataModule6& dm = table.dm();
        HoursLedger ledger(dm);
        clearLedgerMonth(table);
        for (auto _ : state)
            ledger.rebuildMonth(RebuildMonth, RebuildYear);
        LedgerRows rows = monthRows(table);
        // Run alone, it still compares with the other rebuilds' ledgers, built now.
        if (!rebuilt().has(StatementByStatement)) {
            clearLedgerMonth(table);
            rebuildStatementByStatement(dm, RebuildMonth, RebuildYear);
            rebuilt().keep(state, StatementByStatement, monthRows(table));
        }
        if (!rebuilt().has(BareStatement)) {
            clearLedgerMonth(table);
            bareRebuild(table.db()).run();
            rebuilt().keep(state, BareStatement, monthRows(table));
        }
        rebuilt().keep(state, Ledger, std::move(rows));
    });
}
BENCHMARK(rebuildLedger)->Unit(benchmark::kMillisecond);

AddComparison rebuild{{"month rebuild, 300 workers x 4 shifts x 22 days: ledger vs statement by "
                       "statement",
                       "rebuildSingleStatements", "rebuildLedger", 1.0 / 50}};
AddComparison rebuildBare{{"month rebuild, 300 workers x 4 shifts x 22 days: ledger vs the bare "
                           "set-based statement",
                           "rebuildBareStatement", "rebuildLedger", 2}};

} // namespace
