// The four month timesheets on a table of 2,000,000 positions with one month fully entered, each
// opened against one plain select of the sums it reads: the piecework and general timesheets
// against the month's sums per worker, the household-works and average-piecework ones against
// the sums of their kind of entries and household rows per worker and night kind.
#include "bench_checks.h"
#include "comparisons.h"
#include "core/calendar.h"
#include "data/reserved_ids.h"
#include "timesheet_data.h"
#include "timesheets/month_timesheet.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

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

// The month's sums of the entries of one kind per worker and night kind, and the day sums of
// the ledger's household rows of that kind, each grouped once: what the household-works and
// average-piecework timesheets read, and nothing else.
QString kindSumsStatement() {
    return QStringLiteral(
               "select w, n, f.t, f.m, %1 from (select f.id_p::int as w, f.i_night as n, "
               "sum(f.cnt) as t, sum(f.cnt*f.price) as m from accounts_dep.fatigue f where "
               "f.d_date>=:first and f.d_date<:next and f.id_o=:kind group by 1, 2) f "
               "full join (select h.w_id as w, h.i_night as n, %2 from accounts_dep.h_tabel h "
               "where h.year=:year and h.month=:month and h.smena=0 and h.i_type=:kind group by "
               "1, 2) h using (w, n)")
        .arg(dayColumns(QStringLiteral("h.")).join(QStringLiteral(", ")), daySums());
}

bool isKind(TimesheetMode mode) {
    return mode == TimesheetMode::Household || mode == TimesheetMode::AveragePiecework;
}

int kindOf(TimesheetMode mode) {
    return mode == TimesheetMode::Household ? reserved::HouseholdWorks : reserved::AveragePiecework;
}

QSqlQuery kindSumsQuery(Database& db, TimesheetMode mode) {
    return monthQuery(db, kindSumsStatement(), kindOf(mode));
}

// A line of a timesheet as the plain select gives it, by worker and night kind (-1 where the
// timesheet has one line per worker).
struct LineSums {
    qint64 hours = 0;
    Money money;
    std::array<qint64, 31> days{};
};
using LineKey = std::pair<int, int>;
using ExpectedLines = std::map<LineKey, LineSums>;

ExpectedLines kindLines(const Rows& rows) {
    ExpectedLines lines;
    for (const auto& row : rows) {
        LineSums& line = lines[{row[0].toInt(), row[1].toInt()}];
        line.hours = row[2].toLongLong();
        line.money = decimalOf<2>(row[3]);
        for (int d = 0; d < 31; ++d)
            line.days[std::size_t(d)] = row[std::size_t(4 + d)].toLongLong();
    }
    return lines;
}

void selectKindSums(benchmark::State& state) {
    guarded(state, [&] {
        QSqlQuery query = kindSumsQuery(timesheetTable().db(), TimesheetMode(state.range(0)));
        Rows rows;
        for (auto _ : state) {
            rows = readSums(query);
            if (!verified(state, !rows.empty(), "the select of the sums read no rows"))
                break;
        }
        // The ledger's household rows sum to the hours of the entries they were built from.
        for (const auto& [key, line] : kindLines(rows)) {
            if (!verified(state, daySum(line.days) == line.hours,
                          "worker " + std::to_string(key.first) + ", night kind " +
                              std::to_string(key.second) +
                              ": the ledger's days do not sum to his hours"))
                break;
        }
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(selectKindSums)
    ->Arg(int(TimesheetMode::Household))
    ->Arg(int(TimesheetMode::AveragePiecework))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The lines a timesheet must show, as the plain selects give them: the piecework timesheet each
// worker's hours and money of his positions; the general one his hours and money of positions
// and entries together and the day sums of all his ledger rows; the household-works and
// average-piecework ones, per worker and night kind, the hours and money of his entries of
// that kind and the day sums of his household rows of that kind.
ExpectedLines expectedLines(Database& db, TimesheetMode mode) {
    if (isKind(mode)) {
        QSqlQuery query = kindSumsQuery(db, mode);
        return kindLines(readSums(query));
    }
    QSqlQuery query = sumsQuery(db);
    ExpectedLines lines;
    const bool general = mode == TimesheetMode::General;
    for (const auto& [worker, m] : workerMonths(readSums(query))) {
        LineSums& line = lines[{worker, -1}];
        line.hours = general ? m.pieceHours + m.entryHours : m.pieceHours;
        line.money = general ? m.pieceMoney + m.entryMoney : m.pieceMoney;
        line.days = m.days;
    }
    return lines;
}

// What a timesheet must show: each row's days sum to its hours, and its lines are those of the
// plain select with their hours, money and, except for the piecework timesheet (whose days are
// those of the piecework rows alone), each of the 31 day cells.
std::optional<std::string> timesheetDifference(const DataSet& set, TimesheetMode mode,
                                               const ExpectedLines& expected) {
    if (set.recordCount() != int(expected.size()))
        return "the timesheet has " + std::to_string(set.recordCount()) + " lines; the plain " +
               "select " + std::to_string(expected.size());
    const bool withDays = mode != TimesheetMode::Piecework;
    for (int r = 0; r < set.recordCount(); ++r) {
        const LineKey key{set.value(r, QStringLiteral("id")).toInt(),
                          isKind(mode) ? set.value(r, QStringLiteral("i_night")).toInt() : -1};
        const std::string who = "worker " + std::to_string(key.first) +
                                (isKind(mode) ? ", night kind " + std::to_string(key.second) : "") +
                                ": ";
        std::array<qint64, 31> days{};
        for (int d = 0; d < 31; ++d)
            days[std::size_t(d)] = set.value(r, QStringLiteral("d%1").arg(d + 1)).toLongLong();
        const qint64 hours = set.value(r, QStringLiteral("i_time")).toLongLong();
        const Money money = set.decimal<2>(r, QStringLiteral("f_price"));
        if (daySum(days) != hours)
            return who + "the days do not sum to the row's hours";
        const auto it = expected.find(key);
        if (it == expected.end())
            return who + "not in the plain select";
        const LineSums& line = it->second;
        if (hours != line.hours)
            return who + "hours " + std::to_string(hours) + " differ from the plain select's " +
                   std::to_string(line.hours);
        if (money != line.money)
            return who + "money " + money.toDatabase().toStdString() +
                   " differs from the plain select's " + line.money.toDatabase().toStdString();
        if (withDays && days != line.days) {
            for (std::size_t d = 0; d < days.size(); ++d) {
                if (days[d] != line.days[d])
                    return who + "day " + std::to_string(d + 1) + " holds " +
                           std::to_string(days[d]) + ", the plain select " +
                           std::to_string(line.days[d]);
            }
        }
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
        const auto difference = timesheetDifference(set, mode, expectedLines(table.db(), mode));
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
                             "selectKindSums/14", "openTimesheet/14", 3}};
AddComparison openAverage{{"average-piecework timesheet, 300 workers: opened vs the month's "
                           "sums in one plain select",
                           "selectKindSums/15", "openTimesheet/15", 3}};
AddComparison openGeneral{{"general timesheet, 300 workers, 2,000,000 positions: opened vs "
                           "the month's sums in one plain select",
                           "selectTimesheetSums", "openTimesheet/17", 3}};

} // namespace
