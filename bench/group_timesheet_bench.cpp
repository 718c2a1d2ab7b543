// The timesheets by nomenclature group and the pay summary of the month timesheets' month,
// against the bare grouped selects of their sums.
#include "bench_checks.h"
#include "comparisons.h"
#include "timesheet_data.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/timesheet_statements.h"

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

// The month's entries of a kind per group, worker and night kind, and the ledger's day sums of
// its household rows, each grouped once.
QString groupSumsStatement() {
    // The inner select groups the month's h_tabel rows of the bound kind once per group, worker
    // and night kind, with daySums() as %2. The outer select takes the "h."-prefixed day columns
    // (%1) and left-joins the entries' hours t and money m. The column order matters because
    // keyedSums reads it by position.
    return QStringLiteral(
               "select h.id_nom, h.w_id, h.i_night, f.t, f.m, %1 from (select h.id_nom, h.w_id, "
               "h.i_night, %2 from accounts_dep.h_tabel h where h.year=:year and "
               "h.month=:month and h.i_type=:kind group by 1, 2, 3) h left join (select "
               "f.id_nom, f.id_p, f.i_night, sum(f.cnt) as t, sum(f.cnt*f.price) as m from "
               "accounts_dep.fatigue f where f.d_date>=:first and f.d_date<:next and "
               "f.id_o=:kind group by 1, 2, 3) f on f.id_nom=h.id_nom and f.id_p=h.w_id and "
               "f.i_night=h.i_night")
        .arg(dayColumns(QStringLiteral("h.")).join(QStringLiteral(", ")), daySums());
}

// The month's money per group and worker: the entries' and the positions' (by the group of the
// position's product), each grouped once.
const QString PaySumsStatement = QStringLiteral(
    "select x.id_nom, x.w, sum(x.m) from (select f.id_nom, f.id_p::int as w, "
    "sum(f.cnt*f.price) as m from accounts_dep.fatigue f where f.d_date>=:first and "
    "f.d_date<:next group by 1, 2 union all select g.id_class_item, s.w_id, "
    "sum((s.kol_vo-s.brak)*s.cena::numeric) from accounts_dep.smena s join "
    "cmn_gds_and_srv.gds_and_srv g on g.id=s.i_id where s.data>=:first and s.data<:next group "
    "by 1, 2) x group by 1, 2");

// A line's key: group, worker and night kind (-1 for none).
using LineKey = std::array<int, 3>;

// The exact sums of the baseline's rows by key: one money per row, and the hours and day sums
// where the rows have them.
struct KeyedSums {
    Money money;
    // Zero for the pay summary's rows, which carry no hours; only withNight fills it.
    qint64 hours = 0;
    std::array<qint64, 31> days{};
};

// The rows come from one of the two grouped selects, so each key is expected once. A repeated key
// would land on the same entry, and the later row would overwrite its sums.
std::map<LineKey, KeyedSums> keyedSums(const Rows& rows, bool withNight) {
    std::map<LineKey, KeyedSums> sums;
    for (const auto& row : rows) {
        // The pay select's rows have no night column, so -1 fills the key's third place. Both
        // screens then share LineKey and one map type.
        KeyedSums& s = sums[{row[0].toInt(), row[1].toInt(), withNight ? row[2].toInt() : -1}];
        if (withNight) {
            // Positions follow groupSumsStatement: 3 is t, 4 is m, and 5 to 35 are d1 to d31. For
            // example, day 7 is row[11].
            s.hours = row[3].toLongLong();
            s.money = decimalOf<2>(row[4]);
            for (int d = 0; d < 31; ++d)
                s.days[std::size_t(d)] = row[std::size_t(5 + d)].toLongLong();
        } else {
            // The pay select's rows are id_nom, w and the money sum, so the money is row[2].
            s.money = decimalOf<2>(row[2]);
        }
    }
    return sums;
}

// What a grouped screen must show: one line per key of the baseline with its sums.
std::optional<std::string> groupedDifference(const DataSet& set,
                                             const std::map<LineKey, KeyedSums>& expected,
                                             bool withNight) {
    // The line counts are compared first. With 599 screen lines against 600 keys, the message is
    // "the screen has 599 lines for 600 in the plain select".
    if (set.recordCount() != int(expected.size()))
        return "the screen has " + std::to_string(set.recordCount()) + " lines for " +
               std::to_string(expected.size()) + " in the plain select";
    // The two screens name the same things differently: the group timesheet uses "id" and
    // "f_price", and the pay summary uses "w_id" and "sum_all".
    const QString worker = withNight ? QStringLiteral("id") : QStringLiteral("w_id");
    const QString money = withNight ? QStringLiteral("f_price") : QStringLiteral("sum_all");
    for (int r = 0; r < set.recordCount(); ++r) {
        const LineKey key{set.value(r, QStringLiteral("id_nom")).toInt(),
                          set.value(r, worker).toInt(),
                          withNight ? set.value(r, QStringLiteral("i_night")).toInt() : -1};
        const auto it = expected.find(key);
        const std::string who =
            "group " + std::to_string(key[0]) + ", worker " + std::to_string(key[1]) + ": ";
        if (it == expected.end())
            return who + "not in the plain select";
        // Money is compared as exact two-decimal values, so a rounding difference in the screen's
        // sums shows as a difference.
        if (set.decimal<2>(r, money) != it->second.money)
            return who + "money differs from the plain select's";
        // The pay summary has no hours or day cells, so its lines end here.
        if (!withNight)
            continue;
        std::array<qint64, 31> days{};
        for (int d = 0; d < 31; ++d)
            days[std::size_t(d)] = set.value(r, QStringLiteral("d%1").arg(d + 1)).toLongLong();
        // Both a total-hours mismatch (i_time against t) and any single day's mismatch give the
        // same message.
        if (set.value(r, QStringLiteral("i_time")).toLongLong() != it->second.hours ||
            days != it->second.days)
            return who + "hours differ from the plain select's";
    }
    return std::nullopt;
}

// state.range(0) is bound as :kind. openGroupTimesheet runs with the same two arguments, so each
// pair's names end in the same "/7777" or "/7778".
void selectGroupSums(benchmark::State& state) {
    guarded(state, [&] {
        QSqlQuery query =
            monthQuery(timesheetTable().db(), groupSumsStatement(), int(state.range(0)));
        Rows rows;
        for (auto _ : state) {
            // Every iteration executes the same prepared query again and reads all its rows. Only
            // the last iteration's rows are kept for the counter.
            rows = readSums(query);
            // Empty sums would leave nothing to compare, so the measurement stops at the first
            // empty read.
            if (!verified(state, !rows.empty(), "the select of the sums read no rows"))
                break;
        }
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(selectGroupSums)->Arg(7777)->Arg(7778)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check against the plain select runs after the timed loop, so neither its select nor the
// comparison is measured.
void openGroupTimesheetBench(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = timesheetTable().db();
        const auto kind = GroupTimesheetKind(state.range(0));
        DataSet set(db, QStringLiteral("TabelSet"), groupTimesheetStatement());
        bindGroupTimesheet(set, kind, Month, Year);
        for (auto _ : state) {
            // reopen and readAll run together, so every iteration times fetching every line and
            // not only opening the set.
            set.reopen();
            if (!verified(state, readAll(set) > 0, "the timesheet is empty"))
                break;
        }
        QSqlQuery query = monthQuery(db, groupSumsStatement(), int(kind));
        // The select runs once more, untimed, with the same kind. Its keyed sums become what every
        // line of the opened set must match.
        const auto difference = groupedDifference(set, keyedSums(readSums(query), true), true);
        // value_or gives an empty message when there is no difference; the condition is then true.
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["rows"] = set.recordCount();
    });
}
BENCHMARK(openGroupTimesheetBench)
    ->Name("openGroupTimesheet")
    ->Arg(7777)
    ->Arg(7778)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void selectPaySums(benchmark::State& state) {
    guarded(state, [&] {
        // No kind argument is given here, since PaySumsStatement binds only the month's bounds.
        QSqlQuery query = monthQuery(timesheetTable().db(), PaySumsStatement);
        Rows rows;
        for (auto _ : state) {
            rows = readSums(query);
            if (!verified(state, !rows.empty(), "the select of the sums read no rows"))
                break;
        }
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(selectPaySums)->Unit(benchmark::kMillisecond)->UseRealTime();

void openPayrollSummaryBench(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = timesheetTable().db();
        DataSet set(db, QStringLiteral("H_Tabel"), sql::H_Tabel_Pay);
        bindPayrollSummary(set, Month, Year);
        for (auto _ : state) {
            set.reopen();
            // Unlike the group timesheet, the loop checks only the record count, without reading
            // every row.
            if (!verified(state, set.recordCount() > 0, "the summary is empty"))
                break;
        }
        QSqlQuery query = monthQuery(db, PaySumsStatement);
        // withNight is false here, so only group, worker and money are checked.
        const auto difference = groupedDifference(set, keyedSums(readSums(query), false), false);
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["rows"] = set.recordCount();
    });
}
BENCHMARK(openPayrollSummaryBench)
    ->Name("openPayrollSummary")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The second name matches because Name("openGroupTimesheet") renames openGroupTimesheetBench, and
// the argument is appended after a slash.
AddComparison openHouseholdByGroup{
    {"household works by group, 300 workers in 2 groups: opened vs the month's sums in one "
     "plain select",
     "selectGroupSums/7777", "openGroupTimesheet/7777", 3}};
AddComparison openAverageByGroup{
    {"average piecework by group, 300 workers: opened vs the month's sums in one plain select",
     "selectGroupSums/7778", "openGroupTimesheet/7778", 3}};
// Neither pay benchmark takes an argument, so their names carry no suffix.
AddComparison openPayroll{{"pay summary by group, 300 workers, 2,000,000 positions: opened vs "
                           "the month's money in one plain select",
                           "selectPaySums", "openPayrollSummary", 3}};

} // namespace
