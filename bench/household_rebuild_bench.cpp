// The household rebuild of the hours ledger on the month timesheets' table, against single
// statements per day and group and against the bare set-based statement that gives the same rows.
#include "bench_checks.h"
#include "comparisons.h"
#include "core/calendar.h"
#include "ledger_rows.h"
#include "positions/hours_ledger.h"
#include "timesheet_data.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::timesheet_data;

namespace {

// The household rebuild as single statements: per day the day's entries grouped by their keys,
// then per group a count of its ledger row and an update of the day or an insert of the row,
// each statement assembled with its values in the text.
void householdStatementByStatement(TDataModule6& dm, int month, int year) {
    dm.execute(QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and "
                              "month=%1 and year=%2")
                   .arg(month)
                   .arg(year));
    DataSet dt(dm.ADO_DB, QStringLiteral("dt"),
               QStringLiteral("select f.id_p, f.id_o, f.i_night, sum(f.cnt) as tim, f.id_nom from "
                              "accounts_dep.fatigue f where f.d_date = :data group by f.id_p, "
                              "f.id_o, f.i_night, f.id_nom"));
    const int days = QDate(year, month, 1).daysInMonth();
    for (int day = 1; day <= days; ++day) {
        dt.setParam(QStringLiteral("data"), QDate(year, month, day));
        dt.reopen();
        for (int r = 0; r < dt.recordCount(); ++r) {
            const int worker = dt.value(r, QStringLiteral("id_p")).toInt();
            const int kind = dt.value(r, QStringLiteral("id_o")).toInt();
            const int night = dt.value(r, QStringLiteral("i_night")).toInt();
            const int group = dt.value(r, QStringLiteral("id_nom")).toInt();
            const int hours = dt.value(r, QStringLiteral("tim")).toInt();
            const QString key = QStringLiteral("w_id=%1 and i_type=%2 and i_night=%3 and "
                                               "month=%4 and year=%5 and id_nom=%6")
                                    .arg(worker)
                                    .arg(kind)
                                    .arg(night)
                                    .arg(month)
                                    .arg(year)
                                    .arg(group);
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
                dm.execute(QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, "
                                          "i_night, month, year, id_nom, d%1) values(%2, %3, %4, "
                                          "%5, %6, %7, %8)")
                               .arg(day)
                               .arg(kind)
                               .arg(worker)
                               .arg(night)
                               .arg(month)
                               .arg(year)
                               .arg(group)
                               .arg(hours));
        }
        dt.close();
    }
}

// The rebuild as the bare set-based statements that give the same rows: the month's household
// rows deleted, then one row per worker, kind, day/night kind and group inserted, each day's cell
// the summed hours of that day's entries, in one grouped pass over the month.
BareRebuild bareRebuild(Database& db) {
    const MonthRange range = monthRange(Month, Year);
    return BareRebuild(
        db,
        QStringLiteral(
            "delete from accounts_dep.h_tabel where smena=0 and month=:month and year=:year"),
        QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, "
                       "id_nom, %1) select f.id_o, f.id_p, f.i_night, :month, :year, f.id_nom, %2 "
                       "from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next "
                       "group by f.id_o, f.id_p, f.i_night, f.id_nom")
            .arg(dayColumnList(range.days()),
                 daySumList(range.first, range.days(),
                            QStringLiteral("sum(f.cnt) filter (where f.d_date=%1)"))),
        {{QStringLiteral("month"), Month},
         {QStringLiteral("year"), Year},
         {QStringLiteral("first"), range.first},
         {QStringLiteral("next"), range.next}});
}

// Empties the month's household rows, so a rebuild has to write every one itself.
void clearHouseholdMonth(BenchDatabase& table) {
    table.exec(QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=%1 and "
                              "year=%2")
                   .arg(Month)
                   .arg(Year));
}

const QString HouseholdRows = QStringLiteral("smena=0");
const std::string StatementByStatement = "statement by statement";
const std::string BareStatement = "by the bare statement";
const std::string Ledger = "by the ledger";

// What each rebuild left, once it ran; each must leave the same rows as the others.
RebuiltLedgers& rebuilt() {
    static RebuiltLedgers ledgers;
    return ledgers;
}

LedgerRows householdRows(BenchDatabase& table) {
    return ledgerRows(table.dm(), HouseholdRows, Month, Year);
}

// The timesheets measured on the same table read the household rows the ledger wrote, from a
// table as its setup left it: after each rebuild benchmark the ledger writes its rows once more
// and the rows deleted by the runs are vacuumed away, outside the time measured.
void restoreLedgerRows(BenchDatabase& table) {
    HoursLedger(table.dm()).rebuildHouseholdMonth(Month, Year);
    table.exec(QStringLiteral("vacuum analyze accounts_dep.h_tabel"));
}

void rebuildTimesheetHouseholdSingleStatements(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        clearHouseholdMonth(table);
        for (auto _ : state)
            householdStatementByStatement(table.dm(), Month, Year);
        LedgerRows rows = householdRows(table);
        state.counters["rows"] = double(rows.size());
        rebuilt().keep(state, StatementByStatement, std::move(rows));
        restoreLedgerRows(table);
    });
}
BENCHMARK(rebuildTimesheetHouseholdSingleStatements)->Unit(benchmark::kMillisecond)->Iterations(1);

void rebuildTimesheetHouseholdBareStatement(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        BareRebuild bare = bareRebuild(table.db());
        clearHouseholdMonth(table);
        for (auto _ : state)
            bare.run();
        LedgerRows rows = householdRows(table);
        state.counters["rows"] = double(rows.size());
        rebuilt().keep(state, BareStatement, std::move(rows));
        restoreLedgerRows(table);
    });
}
BENCHMARK(rebuildTimesheetHouseholdBareStatement)->Unit(benchmark::kMillisecond)->UseRealTime();

void rebuildTimesheetHousehold(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        TDataModule6& dm = table.dm();
        HoursLedger ledger(dm);
        clearHouseholdMonth(table);
        for (auto _ : state)
            ledger.rebuildHouseholdMonth(Month, Year);
        LedgerRows rows = householdRows(table);
        state.counters["rows"] = double(rows.size());
        // Run alone, it still compares with the other rebuilds' rows, built now; the ledger's
        // own rows are written back afterwards.
        if (!rebuilt().has(StatementByStatement)) {
            clearHouseholdMonth(table);
            householdStatementByStatement(dm, Month, Year);
            rebuilt().keep(state, StatementByStatement, householdRows(table));
        }
        if (!rebuilt().has(BareStatement)) {
            clearHouseholdMonth(table);
            bareRebuild(table.db()).run();
            rebuilt().keep(state, BareStatement, householdRows(table));
        }
        restoreLedgerRows(table);
        rebuilt().keep(state, Ledger, std::move(rows));
    });
}
BENCHMARK(rebuildTimesheetHousehold)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison household{{"household rebuild, 300 workers x 22 days of entries: ledger vs "
                         "statement by statement",
                         "rebuildTimesheetHouseholdSingleStatements", "rebuildTimesheetHousehold",
                         1.0 / 50}};
AddComparison householdBare{{"household rebuild, 300 workers x 22 days of entries: ledger vs the "
                             "bare set-based statement",
                             "rebuildTimesheetHouseholdBareStatement", "rebuildTimesheetHousehold",
                             2}};

} // namespace
