// The month close: closing the month of the timesheets' table (300 workers, 2,000,000 positions)
// against the bare grouped select that gives the figures the close keeps; and a position's save
// in a database with the month close against the same save in one without it, so what the
// month's check adds to every save shows.
#include "bench_checks.h"
#include "bench_data.h"
#include "comparisons.h"
#include "core/calendar.h"
#include "positions/month_close.h"
#include "positions/position_store.h"
#include "timesheet_data.h"

#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::timesheet_data;

namespace {

// A month's figures per worker and kind (0 piecework, 7777 household works, 7778 average
// piecework): money in kopecks, hours, and of the piecework the positions not accepted yet and
// their money in kopecks.
using Figures = std::map<std::pair<int, int>, std::array<long long, 4>>;

long long kopecks(const QVariant& money) {
    return std::llround(money.toDouble() * 100);
}
long long whole(const QVariant& number) {
    return std::llround(number.toDouble());
}

// Rows of w_id, kind, money, hours, unaccepted count and unaccepted money.
Figures figuresOf(const Rows& rows) {
    Figures figures;
    for (const auto& r : rows)
        figures[{r[0].toInt(), r[1].toInt()}] = {kopecks(r[2]), whole(r[3]), whole(r[4]),
                                                 kopecks(r[5])};
    return figures;
}

// The month's figures as a plain select reads them: the positions grouped per worker, the
// household and average piecework entries per worker and kind, every row read.
const QString BareFigures = QStringLiteral(
    "select w_id, 0 as kind, sum((kol_vo-brak)*cena::numeric) as money, sum(time) as hours, "
    "count(*) filter (where ok is null or ok not in ('ok', 'да')) as unaccepted_count, "
    "coalesce(sum((kol_vo-brak)*cena::numeric) filter (where ok is null or ok not in ('ok', "
    "'да')), 0) as unaccepted_money from accounts_dep.smena where data>=:first and data<:next "
    "group by w_id "
    "union all select id_p::int, id_o::int, sum(cnt*price), sum(cnt), 0, 0 from "
    "accounts_dep.fatigue where d_date>=:first and d_date<:next and id_o in (7777, 7778) group "
    "by id_p, id_o");

// The figures the latest close of the month kept.
Figures closedFigures(Database& db) {
    QSqlQuery q(driverConnection(db));
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(QStringLiteral(
            "select w_id, kind, money, hours, unaccepted_count, unaccepted_money from "
            "accounts_dep.sdelka_month_snapshot where close_id=(select max(id) from "
            "accounts_dep.sdelka_month_close where year=:year and month=:month and closed)")))
        throw std::runtime_error(q.lastError().text().toStdString());
    q.bindValue(QStringLiteral(":year"), Year);
    q.bindValue(QStringLiteral(":month"), Month);
    return figuresOf(readSums(q));
}

void closeMonthBareAggregate(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        QSqlQuery bare = monthQuery(table.db(), BareFigures);
        readSums(bare); // prepared and warmed once, as the close's first run is below
        std::size_t rows = 0;
        for (auto _ : state)
            rows = readSums(bare).size();
        state.counters["rows"] = double(rows);
        verified(state, rows > 0, "the bare select read no figures");
    });
}
BENCHMARK(closeMonthBareAggregate)->Unit(benchmark::kMillisecond)->UseRealTime();

// Leaves the month as the benchmark found it: its closes and reopenings made since `lastId`
// and their figures deleted, so the month is open for the benchmarks that write into it.
struct ForgetCloses {
    BenchDatabase& table;
    int lastId;
    ~ForgetCloses() {
        try {
            table.exec(
                QStringLiteral("delete from accounts_dep.sdelka_month_snapshot where close_id>%1;"
                               "delete from accounts_dep.sdelka_month_close where id>%1;")
                    .arg(lastId));
        } catch (const std::exception&) {
        }
    }
};

void closeMonth(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = timesheetTable();
        TDataModule6& dm = table.dm();
        MonthCloseStore store(dm);
        const ForgetCloses forget{
            table, dm.readInt(QStringLiteral("select coalesce(max(id), 0) as id from "
                                             "accounts_dep.sdelka_month_close"),
                              QStringLiteral("id"))};
        const QString reason = QStringLiteral("Повторное закрытие");
        store.close(Month, Year);
        store.reopen(Month, Year, reason);
        long closes = 0;
        for (auto _ : state) {
            store.close(Month, Year);
            ++closes;
            state.PauseTiming();
            store.reopen(Month, Year, reason);
            state.ResumeTiming();
        }
        const int made = dm.readInt(
            QStringLiteral("select count(*) as cnt from accounts_dep.sdelka_month_close where "
                           "id>%1 and closed")
                .arg(forget.lastId),
            QStringLiteral("cnt"));
        if (!verified(state, made == closes + 1,
                      std::to_string(closes + 1) + " closes stored " + std::to_string(made)))
            return;
        QSqlQuery bare = monthQuery(table.db(), BareFigures);
        const Figures expected = figuresOf(readSums(bare));
        const Figures kept = closedFigures(table.db());
        state.counters["rows"] = double(kept.size());
        verified(state, !expected.empty() && kept == expected,
                 "the close kept " + std::to_string(kept.size()) + " figures, other than the " +
                     std::to_string(expected.size()) + " the month's positions and entries give");
    });
}
BENCHMARK(closeMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison closing{{"month close, 300 workers, 2,000,000 positions in the table: close vs the "
                       "bare grouped select of its figures",
                       "closeMonthBareAggregate", "closeMonth", 3}};

// Both sides save the same positions into the same day, amid the same positions (400 a day over
// 20 days), each in a database of its own: one with the month close as db/upgrade.sql installs
// it, one without it.
const QDate SaveDay(2026, 10, 14);

// Vacuumed and analysed whole, so that no autovacuum of the new tables runs while one side
// measures.
void fillSaveTable(BenchDatabase& b) {
    b.seedCatalog(300);
    b.addDays(SaveDay.addDays(10), 20, 400);
    b.exec(QStringLiteral("vacuum analyze"));
}

BenchDatabase& guardedTable() {
    return benchDatabase(QStringLiteral("bench_month_guard"), fillSaveTable);
}

BenchDatabase& unguardedTable() {
    return benchDatabase(QStringLiteral("bench_month_unguarded"), [](BenchDatabase& b) {
        b.exec(QStringLiteral("drop function accounts_dep.sdelka_month_closed(integer, integer);"
                              "drop table accounts_dep.sdelka_month_snapshot;"
                              "drop table accounts_dep.sdelka_month_close;"));
        fillSaveTable(b);
    });
}

// The save alone, without the list's refresh, so the check's share is not thinned out by it.
// Each side counts its positions from 0, so both write the same ones.
void savePosition(benchmark::State& state, BenchDatabase& table, long& n) {
    TDataModule6& dm = table.dm();
    const int lastId =
        dm.readInt(QStringLiteral("select coalesce(max(id), 0) as id from accounts_dep.smena"),
                   QStringLiteral("id"));
    const long first = n;
    PositionStore(dm).insert(
        savedPosition(n++, SaveDay)); // statements prepared once, as in a running program
    for (auto _ : state)
        PositionStore(dm).insert(savedPosition(n++, SaveDay));
    const int written = dm.readInt(
        QStringLiteral("select count(*) as cnt from accounts_dep.smena where id>%1").arg(lastId),
        QStringLiteral("cnt"));
    if (!verified(state, written == n - first,
                  std::to_string(n - first) + " saves wrote " + std::to_string(written) +
                      " positions"))
        return;
    const int wrongCells = dm.readInt(
        QStringLiteral(
            "select count(*) as cnt from (select w_id, smena, sum(time) as tim from "
            "accounts_dep.smena where data=:day and (w_id, smena) in (select w_id, smena from "
            "accounts_dep.smena where id>:last) group by w_id, smena) s left join "
            "accounts_dep.h_tabel h on h.w_id=s.w_id and h.smena=s.smena and "
            "h.month=:month and h.year=:year and h.i_type=0 where h.d%1 is distinct "
            "from s.tim")
            .arg(SaveDay.day()),
        QStringLiteral("cnt"),
        {{QStringLiteral("day"), SaveDay},
         {QStringLiteral("last"), lastId},
         {QStringLiteral("month"), SaveDay.month()},
         {QStringLiteral("year"), SaveDay.year()}});
    verified(state, wrongCells == 0,
             std::to_string(wrongCells) + " ledger cells of the saved positions are wrong");
}

void savePositionWithoutMonthClose(benchmark::State& state) {
    guarded(state, [&] {
        guardedTable(); // both databases made before either side measures
        BenchDatabase& table = unguardedTable();
        if (!verified(state, !table.dm().monthCloseInstalled(),
                      "the database without the month close has it"))
            return;
        static long n = 0;
        savePosition(state, table, n);
    });
}
BENCHMARK(savePositionWithoutMonthClose)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500)
    ->Repetitions(5);

// Whether a save into the month, closed for a moment, is refused as one of a closed month; the
// close is taken back whatever the save did.
bool refusedWhenClosed(BenchDatabase& table, const PositionValues& p) {
    struct Closed {
        BenchDatabase& table;
        Closed(BenchDatabase& t, const QDate& day) : table(t) {
            table.exec(QStringLiteral("insert into accounts_dep.sdelka_month_close(year, month, "
                                      "closed) values (%1, %2, true)")
                           .arg(day.year())
                           .arg(day.month()));
        }
        ~Closed() {
            try {
                table.exec(
                    QStringLiteral("delete from accounts_dep.sdelka_month_close where closed"));
            } catch (const std::exception&) {
            }
        }
    } closed(table, p.day);
    try {
        PositionStore(table.dm()).insert(p);
    } catch (const ClosedMonth&) {
        return true;
    }
    return false;
}

void savePositionWithMonthClose(benchmark::State& state) {
    guarded(state, [&] {
        unguardedTable(); // both databases made before either side measures
        BenchDatabase& table = guardedTable();
        TDataModule6& dm = table.dm();
        if (!verified(state, dm.monthCloseInstalled(), "the month close is not installed"))
            return;
        static long n = 0;
        savePosition(state, table, n);
        if (state.error_occurred())
            return;
        // The saves ran the check: with the month closed, the next save is refused.
        verified(state, refusedWhenClosed(table, savedPosition(n, SaveDay)),
                 "a save into a closed month was not refused");
    });
}
BENCHMARK(savePositionWithMonthClose)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500)
    ->Repetitions(5);

// The median of five runs each: a save takes under a millisecond, and what the check adds is a
// small part of it, smaller than a single run's variation.
AddComparison guardCost{{"position save: with the month close's check vs without it",
                         "savePositionWithoutMonthClose", "savePositionWithMonthClose", 1.1}};

} // namespace
