// The household rebuild of the hours ledger on the month timesheets' table, against single
// statements per day and group.
#include "bench_checks.h"
#include "comparisons.h"
#include "positions/hours_ledger.h"
#include "timesheet_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::timesheet_data;

namespace {

// The household rebuild as single statements: per day the day's entries grouped by their keys,
// then per group a count of its ledger row and an update of the day or an insert of the row,
// each statement assembled with its values in the text.
void householdStatementByStatement(TDataModule6& dm, int month, int year) {
    dm.execute(dm.DelSmena, QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and "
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
                dm.execute(dm.H_Tabel_ins,
                           QStringLiteral("update accounts_dep.h_tabel set d%1='%2' where ")
                                   .arg(day)
                                   .arg(hours) +
                               key);
            else
                dm.execute(dm.H_Tabel_ins,
                           QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, "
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

// The month's household rows of the ledger, each as one line of its values without its id, in
// a fixed order: what two rebuilds of the same entries must both leave.
using LedgerRows = std::vector<QString>;

LedgerRows householdRowsOf(TDataModule6& dm, int month, int year) {
    QStringList columns{QStringLiteral("w_id"), QStringLiteral("smena"), QStringLiteral("i_type"),
                        QStringLiteral("i_night"), QStringLiteral("id_nom")};
    columns << dayColumns(QString());
    const QString list = columns.join(QStringLiteral(", "));
    DataSet rows(dm.ADO_DB, QStringLiteral("household_check"),
                 QStringLiteral("select %1 from accounts_dep.h_tabel where smena=0 and "
                                "month=:month and year=:year order by %1")
                     .arg(list));
    rows.setParam(QStringLiteral("month"), month);
    rows.setParam(QStringLiteral("year"), year);
    rows.open();
    LedgerRows result;
    result.reserve(std::size_t(rows.recordCount()));
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant v = rows.value(r, c);
            values << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        result.push_back(values.join(QLatin1Char(' ')));
    }
    return result;
}

// Empties the month's household rows, so a rebuild has to write every one itself.
void clearHouseholdMonth(BenchDatabase& table) {
    table.exec(QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=%1 and "
                              "year=%2")
                   .arg(Month)
                   .arg(Year));
}

// What each rebuild left, once it ran.
std::optional<LedgerRows>& statementRows() {
    static std::optional<LedgerRows> rows;
    return rows;
}
std::optional<LedgerRows>& programRows() {
    static std::optional<LedgerRows> rows;
    return rows;
}

// Both rebuilds wrote rows, and the same rows, once both have run.
void checkHouseholdRows(benchmark::State& state) {
    if (statementRows() && !verified(state, !statementRows()->empty(),
                                     "the statement-by-statement rebuild wrote no household rows"))
        return;
    if (programRows() &&
        !verified(state, !programRows()->empty(), "the ledger's rebuild wrote no household rows"))
        return;
    if (!statementRows() || !programRows())
        return;
    const LedgerRows& a = *statementRows();
    const LedgerRows& b = *programRows();
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = i < a.size() ? a[i] : QStringLiteral("no row");
        const QString right = i < b.size() ? b[i] : QStringLiteral("no row");
        if (left != right) {
            verified(state, false,
                     "the household rows differ (" + std::to_string(a.size()) + " and " +
                         std::to_string(b.size()) + " rows); row " + std::to_string(i + 1) +
                         ": statement by statement \"" + left.toStdString() + "\", ledger \"" +
                         right.toStdString() + "\"");
            return;
        }
    }
}

void rebuildTimesheetHouseholdSingleStatements(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        clearHouseholdMonth(table);
        for (auto _ : state)
            householdStatementByStatement(table.dm(), Month, Year);
        statementRows() = householdRowsOf(table.dm(), Month, Year);
        checkHouseholdRows(state);
        state.counters["rows"] = double(statementRows()->size());
    });
}
BENCHMARK(rebuildTimesheetHouseholdSingleStatements)->Unit(benchmark::kMillisecond)->Iterations(1);

void rebuildTimesheetHousehold(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        TDataModule6& dm = table.dm();
        HoursLedger ledger(dm);
        clearHouseholdMonth(table);
        for (auto _ : state)
            ledger.rebuildHouseholdMonth(Month, Year);
        programRows() = householdRowsOf(dm, Month, Year);
        state.counters["rows"] = double(programRows()->size());
        // Run alone, it still compares with the statement-by-statement rows, built now; the
        // ledger's own rows are written back afterwards.
        if (!statementRows()) {
            clearHouseholdMonth(table);
            householdStatementByStatement(dm, Month, Year);
            statementRows() = householdRowsOf(dm, Month, Year);
            ledger.rebuildHouseholdMonth(Month, Year);
        }
        checkHouseholdRows(state);
    });
}
BENCHMARK(rebuildTimesheetHousehold)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison household{{"household rebuild, 300 workers x 22 days of entries: ledger vs "
                         "statement by statement",
                         "rebuildTimesheetHouseholdSingleStatements", "rebuildTimesheetHousehold",
                         1.0 / 50}};

} // namespace
