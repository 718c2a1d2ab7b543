// The four month timesheets on a table of 2,000,000 positions with one month fully entered, each
// opened against one plain select of the same sums.
#include "bench_checks.h"
#include "comparisons.h"
#include "core/calendar.h"
#include "timesheet_data.h"
#include "timesheets/month_timesheet.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <optional>
#include <string>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::timesheet_data;

namespace {

// The month's sums per worker in one select, each source grouped by the worker once and
// nothing else done to it: the hours and money of his positions, those of his entries and the
// 31 day sums of his ledger rows. (One grouped pass over the three sources put together is
// slower than this: every row then carries all 35 sums through the grouping.)
QString sumsStatement() {
    return QStringLiteral(
               "select w, s.pt, s.pm, f.et, f.em, %1 from (select s.w_id as w, sum(s.time) as pt, "
               "sum((s.kol_vo-s.brak)*s.cena::numeric) as pm from accounts_dep.smena s where "
               "s.data>=:first and s.data<:next group by s.w_id) s "
               "full join (select f.id_p::int as w, sum(f.cnt) as et, sum(f.cnt*f.price) as em "
               "from accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next group by "
               "f.id_p) f using (w) "
               "full join (select h.w_id as w, %2 from accounts_dep.h_tabel h where "
               "h.year=:year and h.month=:month group by h.w_id) h using (w)")
        .arg(dayColumns(QStringLiteral("h.")).join(QStringLiteral(", ")), daySums());
}

QSqlQuery sumsQuery(Database& db) {
    return monthQuery(db, sumsStatement());
}

// A worker's month as the plain select gives it.
struct WorkerMonth {
    qint64 pieceHours = 0;
    Money pieceMoney;
    qint64 entryHours = 0;
    Money entryMoney;
    std::array<qint64, 31> days{};
};

std::map<int, WorkerMonth> workerMonths(const Rows& rows) {
    std::map<int, WorkerMonth> months;
    for (const auto& row : rows) {
        WorkerMonth& m = months[row[0].toInt()];
        m.pieceHours = row[1].toLongLong();
        m.pieceMoney = decimalOf<2>(row[2]);
        m.entryHours = row[3].toLongLong();
        m.entryMoney = decimalOf<2>(row[4]);
        for (int d = 0; d < 31; ++d)
            m.days[std::size_t(d)] = row[std::size_t(5 + d)].toLongLong();
    }
    return months;
}

qint64 daySum(const std::array<qint64, 31>& days) {
    qint64 sum = 0;
    for (qint64 d : days)
        sum += d;
    return sum;
}

void selectTimesheetSums(benchmark::State& state) {
    guarded(state, [&] {
        QSqlQuery query = sumsQuery(timesheetTable().db());
        Rows rows;
        for (auto _ : state) {
            rows = readSums(query);
            if (!verified(state, !rows.empty(), "the select of the sums read no rows"))
                break;
        }
        // The ledger rows sum to the hours of the positions and entries they were built from.
        for (const auto& [worker, m] : workerMonths(rows)) {
            if (!verified(state, daySum(m.days) == m.pieceHours + m.entryHours,
                          "worker " + std::to_string(worker) +
                              ": the ledger's days do not sum to his hours"))
                break;
        }
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(selectTimesheetSums)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a timesheet must show: each row's days sum to its hours; the piecework timesheet has
// each worker's hours and money of his positions, and the general one his hours and money of
// positions and entries together and the day sums of all his ledger rows, as the plain select
// gives them.
std::optional<std::string> timesheetDifference(const DataSet& set, TimesheetMode mode,
                                               const std::map<int, WorkerMonth>& expected) {
    const bool perWorker = mode == TimesheetMode::Piecework || mode == TimesheetMode::General;
    if (perWorker && set.recordCount() != int(expected.size()))
        return "the timesheet has " + std::to_string(set.recordCount()) + " rows for " +
               std::to_string(expected.size()) + " workers";
    for (int r = 0; r < set.recordCount(); ++r) {
        const int worker = set.value(r, QStringLiteral("id")).toInt();
        const std::string who = "worker " + std::to_string(worker) + ": ";
        std::array<qint64, 31> days{};
        for (int d = 0; d < 31; ++d)
            days[std::size_t(d)] = set.value(r, QStringLiteral("d%1").arg(d + 1)).toLongLong();
        const qint64 hours = set.value(r, QStringLiteral("i_time")).toLongLong();
        const Money money = set.decimal<2>(r, QStringLiteral("f_price"));
        if (daySum(days) != hours)
            return who + "the days do not sum to the row's hours";
        if (!perWorker)
            continue;
        const auto it = expected.find(worker);
        if (it == expected.end())
            return who + "not in the plain select";
        const WorkerMonth& m = it->second;
        const bool general = mode == TimesheetMode::General;
        if (hours != (general ? m.pieceHours + m.entryHours : m.pieceHours))
            return who + "hours " + std::to_string(hours) + " differ from the plain select's";
        if (money != (general ? m.pieceMoney + m.entryMoney : m.pieceMoney))
            return who + "money " + money.toDatabase().toStdString() +
                   " differs from the plain select's";
        if (general && days != m.days)
            return who + "the day sums differ from the plain select's";
    }
    return std::nullopt;
}

void openTimesheet(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        const auto mode = TimesheetMode(state.range(0));
        DataSet set(table.db(), QStringLiteral("TabelSet"), timesheetStatement(mode));
        bindMonth(set, mode, Month, Year);
        int filled = 0;
        for (auto _ : state) {
            set.reopen();
            filled = readAll(set);
            if (!verified(state, set.recordCount() > 0 && filled > 0, "the timesheet is empty"))
                break;
        }
        QSqlQuery query = sumsQuery(table.db());
        const auto difference = timesheetDifference(set, mode, workerMonths(readSums(query)));
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["rows"] = set.recordCount();
    });
}
BENCHMARK(openTimesheet)
    ->Arg(int(TimesheetMode::Piecework))
    ->Arg(int(TimesheetMode::Household))
    ->Arg(int(TimesheetMode::AveragePiecework))
    ->Arg(int(TimesheetMode::General))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

AddComparison openPiecework{{"piecework timesheet, 300 workers, 2,000,000 positions: opened vs "
                             "the month's sums in one plain select",
                             "selectTimesheetSums", "openTimesheet/9", 3}};
AddComparison openHousehold{{"household-works timesheet, 300 workers: opened vs the month's "
                             "sums in one plain select",
                             "selectTimesheetSums", "openTimesheet/14", 3}};
AddComparison openAverage{{"average-piecework timesheet, 300 workers: opened vs the month's "
                           "sums in one plain select",
                           "selectTimesheetSums", "openTimesheet/15", 3}};
AddComparison openGeneral{{"general timesheet, 300 workers, 2,000,000 positions: opened vs "
                           "the month's sums in one plain select",
                           "selectTimesheetSums", "openTimesheet/17", 3}};

} // namespace
