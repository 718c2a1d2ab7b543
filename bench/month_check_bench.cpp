// The month check on the timesheets' table (300 workers, 2,000,000 positions), read whole,
// against one bare grouped select of the base data the check has to go through: the month's
// positions per worker, day and shift, its entries per worker and day, and its ledger rows per
// worker and shift.
#include "bench_checks.h"
#include "comparisons.h"
#include "positions/month_check.h"
#include "timesheet_data.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::timesheet_data;

namespace {

// Positions not yet accepted by the foreman, as the check counts them.
const QString NotAccepted = QStringLiteral("ok is null or ok not in ('ok', 'да')");

// The month's positions, entries and ledger, each grouped once and nothing more made of them:
// hours, money and unaccepted positions per worker, day and shift; hours and money of the
// entries per worker and day; the ledger's 31 days summed per worker and shift.
QString bareStatement() {
    QStringList days;
    for (const QString& d : dayColumns(QStringLiteral("h.")))
        days << QStringLiteral("coalesce(%1, 0)").arg(d);
    return QStringLiteral(
               "select 0 as source, w_id, data as day, smena::int as shift, sum(time)::numeric "
               "as hours, sum((kol_vo-brak)*cena::numeric) as money, count(*) filter (where %1) "
               "as unaccepted from accounts_dep.smena where data>=:first and data<:next group "
               "by w_id, data, smena "
               "union all select 1, id_p::int, d_date, null, sum(cnt)::numeric, sum(cnt*price), "
               "0 from accounts_dep.fatigue where d_date>=:first and d_date<:next group by id_p, "
               "d_date "
               "union all select 2, h.w_id, null, h.smena, sum(%2)::numeric, null, 0 from "
               "accounts_dep.h_tabel h where h.month=:month and h.year=:year group by h.w_id, "
               "h.smena")
        .arg(NotAccepted, days.join(QStringLiteral("+")));
}

// The unaccepted positions of the month the bare select counted.
long long unacceptedOf(const Rows& rows) {
    long long count = 0;
    for (const auto& r : rows)
        count += r[6].toLongLong();
    return count;
}

// Every field of every finding, read as the check's screen shows them; the fields that hold a
// value.
int readFindings(const DataSet& findings) {
    int filled = 0;
    const int columns = int(findings.fieldNames().size());
    for (int r = 0; r < findings.recordCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            filled += findings.cell(r, c).isNull() ? 0 : 1;
    }
    return filled;
}

// The month's unaccepted positions counted straight from the table.
int unacceptedInTable(BenchDatabase& table) {
    QSqlQuery q =
        monthQuery(table.db(), QStringLiteral("select count(*) from accounts_dep.smena where "
                                              "data>=:first and data<:next and (%1)")
                                   .arg(NotAccepted));
    const Rows rows = readSums(q);
    return rows.empty() ? -1 : rows.front()[0].toInt();
}

// The check is opened a few times in a session, and the server plans the first five executions
// of a prepared statement for the values they bring; only later may it keep one generic plan.
// Both sides are measured as those first opens run, planned for their values each time, so the
// figure is what the user waits for, whatever the number of iterations. The connection gets its
// own setting back afterwards.
struct PlannedEachTime {
    Database& db;
    explicit PlannedEachTime(Database& d) : db(d) {
        db.setSessionValue(QStringLiteral("plan_cache_mode"), QStringLiteral("force_custom_plan"));
        run(QStringLiteral("set plan_cache_mode = force_custom_plan"));
    }
    ~PlannedEachTime() {
        try {
            db.setSessionValue(QStringLiteral("plan_cache_mode"), QStringLiteral("auto"));
            run(QStringLiteral("reset plan_cache_mode"));
        } catch (const std::exception&) {
        }
    }
    // On the driver's connection, where the bare statements run.
    void run(const QString& sql) {
        QSqlQuery q(driverConnection(db));
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
    }
};

void monthCheckBareSelect(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        const PlannedEachTime planned(table.db());
        QSqlQuery bare = monthQuery(table.db(), bareStatement());
        readSums(bare); // prepared and warmed once, as the check's first run is below
        Rows rows;
        for (auto _ : state)
            rows = readSums(bare);
        state.counters["rows"] = double(rows.size());
        const int expected = unacceptedInTable(table);
        const long long counted = unacceptedOf(rows);
        verified(state, expected > 0 && counted == expected,
                 "the bare select counted " + std::to_string(counted) +
                     " unaccepted positions, the table holds " + std::to_string(expected));
    });
}
BENCHMARK(monthCheckBareSelect)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void monthCheck(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        const PlannedEachTime planned(table.db());
        openMonthCheck(table.db(), Month, Year); // prepared and warmed once
        int findings = 0;
        int unaccepted = 0;
        int outOfStep = 0;
        int filled = 0;
        for (auto _ : state) {
            const auto check = openMonthCheck(table.db(), Month, Year);
            filled = readFindings(*check);
            findings = check->recordCount();
            unaccepted = 0;
            outOfStep = 0;
            for (const FindingCount& c : countFindings(*check)) {
                if (c.kind == FindingKind::Unaccepted)
                    unaccepted = c.count;
                else if (c.kind == FindingKind::LedgerOutOfStep)
                    outOfStep = c.count;
            }
        }
        state.counters["rows"] = double(findings);
        const int expected = unacceptedInTable(table);
        if (!verified(state, filled > 0 && expected > 0 && unaccepted == expected,
                      "the check found " + std::to_string(unaccepted) +
                          " unaccepted positions, the table holds " + std::to_string(expected)))
            return;
        // The table's ledger was built from its positions and entries, so it is in step.
        verified(state, outOfStep == 0,
                 "the check found " + std::to_string(outOfStep) +
                     " ledger cells out of step with a ledger built from the positions");
    });
}
BENCHMARK(monthCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The median of five runs each: the machine's other work moves a single run of either side by
// a fifth or more.
AddComparison checking{{"month check, 300 workers, 2,000,000 positions in the table: the check "
                        "vs the bare grouped select of the month's positions, entries and ledger",
                        "monthCheckBareSelect", "monthCheck", 3}};

} // namespace
