// The change history: a position's save and a household entry's save in a database that keeps
// the history against the same saves in one that does not, so what the journal's trigger adds to
// every save shows; and the journal screen opened on a month of 100,000 records against the bare
// select of the same rows.
#include "bench_checks.h"
#include "bench_data.h"
#include "comparisons.h"
#include "positions/hours_ledger.h"
#include "positions/journal.h"
#include "positions/position_store.h"
#include "timesheets/household_store.h"

#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace sdelka;
using namespace sdelka::bench;

namespace {

// Both sides save the same positions and entries into the same day, amid the same positions
// (400 a day over 20 days) and entries (two a day of every worker over the month's working days),
// each in a database of its own: one with the journal's triggers on, one with them off.
const QDate SaveDay(2026, 9, 15);

// Vacuumed and analysed whole, so that no autovacuum of the new tables runs while one side
// measures; the journal is turned on after the fill, so the fill is not journalled.
void fillSaveTable(BenchDatabase& b, bool journalled) {
    b.seedCatalog(300);
    b.exec(QStringLiteral("insert into cmn_classifier.item(id, id_level, s_code, s_caption, "
                          "b_excluded) values (51, 2, '51', 'Ремонт', 0)"));
    b.addDays(SaveDay.addDays(10), 20, 400);
    b.exec(QStringLiteral(
               "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
               "i_smena, cnt, price, i_holiday, i_night) "
               "select 50 + (w + n) % 2, 7776 + n, w, d, %1, %2, 1, 1 + (w + n) % 4, 120, 0, 0 "
               "from generate_series(make_date(%2, %1, 1), make_date(%2, %1, 1) + interval '1 "
               "month' - interval '1 day', interval '1 day') d, generate_series(1, 300) w, "
               "generate_series(1, 2) n where extract(isodow from d) < 6 order by d, w, n")
               .arg(SaveDay.month())
               .arg(SaveDay.year()));
    HoursLedger(b.dm()).rebuildHouseholdMonth(SaveDay.month(), SaveDay.year());
    b.exec(QStringLiteral("vacuum analyze"));
    if (journalled)
        b.enableJournal();
}

BenchDatabase& journalledTable() {
    return benchDatabase(QStringLiteral("bench_journal_on"),
                         [](BenchDatabase& b) { fillSaveTable(b, true); });
}

BenchDatabase& plainTable() {
    return benchDatabase(QStringLiteral("bench_journal_off"),
                         [](BenchDatabase& b) { fillSaveTable(b, false); });
}

// The n-th household or average piecework entry: another worker, kind or group each time.
HouseholdEntry nthEntry(long n) {
    return {{1 + int(n % 300), 7777 + int((n / 300) % 2), 0, 50 + int((n / 600) % 2)},
            SaveDay,
            1 + int(n % 4),
            *Money::parse(QStringLiteral("100")),
            false};
}

int count(TDataModule6& dm, const QString& sql, const QVariantMap& params = {}) {
    return dm.readInt(QStringLiteral("select count(*) as cnt from ") + sql, QStringLiteral("cnt"),
                      params);
}

int insertRecords(TDataModule6& dm, const QString& table) {
    return count(dm,
                 QStringLiteral("accounts_dep.sdelka_journal where table_name=:table and "
                                "action='insert'"),
                 {{QStringLiteral("table"), table}});
}

// Times `save` of the n-th row of accounts_dep.`table`; each side counts its rows from 0, so both
// write the same ones. Afterwards every save must have left its row, and with the journal on one
// insert record of `table` each, with it off none.
void timeSaves(benchmark::State& state, BenchDatabase& b, const QString& table, bool journalled,
               long& n, const std::function<void(TDataModule6&, long)>& save) {
    TDataModule6& dm = b.dm();
    const int lastId =
        dm.readInt(QStringLiteral("select coalesce(max(id), 0) as id from accounts_dep.") + table,
                   QStringLiteral("id"));
    const int recordsBefore = insertRecords(dm, table);
    const long first = n;
    save(dm, n++); // statements prepared once, as in a running program
    for (auto _ : state)
        save(dm, n++);
    const long saves = n - first;
    const int written =
        count(dm, QStringLiteral("accounts_dep.%1 where id>%2").arg(table).arg(lastId));
    if (!verified(state, written == saves,
                  std::to_string(saves) + " saves wrote " + std::to_string(written) + " rows"))
        return;
    const int records = insertRecords(dm, table) - recordsBefore;
    verified(state, records == (journalled ? saves : 0),
             std::to_string(saves) + " saves with the journal " + (journalled ? "on" : "off") +
                 " wrote " + std::to_string(records) + " journal records");
}

void savePosition(benchmark::State& state, bool journalled) {
    guarded(state, [&] {
        plainTable(); // both databases made before either side measures
        journalledTable();
        BenchDatabase& table = journalled ? journalledTable() : plainTable();
        static long counted[2] = {0, 0};
        timeSaves(
            state, table, QStringLiteral("smena"), journalled, counted[journalled],
            [](TDataModule6& dm, long n) { PositionStore(dm).insert(savedPosition(n, SaveDay)); });
    });
}

void savePositionWithoutJournal(benchmark::State& state) {
    savePosition(state, false);
}
BENCHMARK(savePositionWithoutJournal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500)
    ->Repetitions(5);

void savePositionWithJournal(benchmark::State& state) {
    savePosition(state, true);
}
BENCHMARK(savePositionWithJournal)->Unit(benchmark::kMillisecond)->Iterations(500)->Repetitions(5);

void saveHouseholdEntry(benchmark::State& state, bool journalled) {
    guarded(state, [&] {
        plainTable();
        journalledTable();
        BenchDatabase& table = journalled ? journalledTable() : plainTable();
        static long counted[2] = {0, 0};
        timeSaves(state, table, QStringLiteral("fatigue"), journalled, counted[journalled],
                  [](TDataModule6& dm, long n) { HouseholdStore(dm).insert(nthEntry(n)); });
    });
}

void saveHouseholdEntryWithoutJournal(benchmark::State& state) {
    saveHouseholdEntry(state, false);
}
BENCHMARK(saveHouseholdEntryWithoutJournal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500)
    ->Repetitions(5);

void saveHouseholdEntryWithJournal(benchmark::State& state) {
    saveHouseholdEntry(state, true);
}
BENCHMARK(saveHouseholdEntryWithJournal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500)
    ->Repetitions(5);

// The median of five runs of 500 saves each, so a run slowed by other work on the machine does
// not decide the ratio.
AddComparison positionCost{{"position save: with the change history vs without it",
                            "savePositionWithoutJournal", "savePositionWithJournal", 1.2}};
AddComparison entryCost{{"household entry save: with the change history vs without it",
                         "saveHouseholdEntryWithoutJournal", "saveHouseholdEntryWithJournal", 1.2}};

// The journal screen's month: 100,000 records, most of them of positions, some of entries, a
// fifth of them changes, by several users; and 200,000 more in the three months before and the
// month after, so the month is read by its index and not as the whole table.
const QDate ScreenMonth(2026, 5, 1);
constexpr int MonthRecords = 100000;

JournalFilter screenFilter() {
    return {ScreenMonth, ScreenMonth.addMonths(1), 0, QString(), QString()};
}

BenchDatabase& journalTable() {
    return benchDatabase(QStringLiteral("bench_journal_screen"), [](BenchDatabase& b) {
        b.seedCatalog(300);
        const JournalFilter f = screenFilter();
        // The times from the filter's own bounds, so the month holds exactly its records
        // whatever the time zones of the program and the server.
        const qint64 from = f.from.startOfDay().toSecsSinceEpoch();
        const qint64 to = f.to.startOfDay().toSecsSinceEpoch();
        b.exec(QStringLiteral(
                   "insert into accounts_dep.sdelka_journal(at, app_role, db_user, os_user, host, "
                   "table_name, row_id, action, w_id, day, after, changes) "
                   "select to_timestamp(t), 'Мастер', 'operator' || g % 7, 'user' || g % 7, "
                   "'ws-' || g % 7, tab, g, act, 1 + g % 300, to_timestamp(t)::date, "
                   "case when act = 'insert' then jsonb_build_object('id', g, 'w_id', 1 + g % "
                   "300, 'kol_vo', 10 + g % 50, 'smena', 1 + g % 4) end, "
                   "case when act = 'insert' then 'Дата: ' || to_timestamp(t)::date || '; Смена: "
                   "' || 1 + g % 4 || '; Работник: ' || 1 + g % 300 || '; Кол-во: ' || 10 + g % "
                   "50 else 'Кол-во: ' || 10 + g % 50 || ' → ' || 11 + g % 50 end "
                   "from (select g, case when g % 7 = 0 then 'fatigue' else 'smena' end as tab, "
                   "case when g % 5 = 0 then 'update' else 'insert' end as act, "
                   "case when g <= %3 then %1 + (g - 1)::numeric * (%2 - %1) / %3 "
                   "when g <= %3 + 150000 then %1 - (g - %3) * 50.0 "
                   "else %2 + (g - %3 - 150000) * 50.0 end as t "
                   "from generate_series(1, %3 + 200000) g) s order by t")
                   .arg(from)
                   .arg(to)
                   .arg(MonthRecords));
        // A statement of its own: vacuum runs in no transaction block, and a string of several
        // statements is one.
        b.exec(QStringLiteral("vacuum analyze"));
    });
}

// The server plans a prepared statement anew for each of its first five executions; from the
// sixth on it may keep one generic plan, as it does for a screen opened again and again in a
// session. Each side runs its statement six times before its first measured run, so every
// measured run reads the month by the plan the session keeps.
void warm(int& runs, const std::function<void()>& run) {
    for (; runs < 6; ++runs)
        run();
}

void openJournalBareSelect(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = journalTable();
        const JournalFilter f = screenFilter();
        // Prepared once for the connection, as the screen's statement is, and read forward.
        QSqlQuery q(driverConnection(table.db()));
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.prepare(QStringLiteral(
                "select id, at, table_name, row_id, action, w_id, day, changes, db_user, reason "
                "from accounts_dep.sdelka_journal where at>=? and at<? order by at desc, id desc")))
            throw std::runtime_error(q.lastError().text().toStdString());
        q.bindValue(0, f.from.startOfDay());
        q.bindValue(1, f.to.startOfDay());
        // Every value of every row read, as the screen's set holds them.
        const auto readAll = [&q] {
            if (!q.exec())
                throw std::runtime_error(q.lastError().text().toStdString());
            int rows = 0;
            int values = 0;
            while (q.next()) {
                ++rows;
                for (int c = 0; c < 10; ++c)
                    values += q.value(c).isNull() ? 0 : 1;
            }
            q.finish();
            benchmark::DoNotOptimize(values);
            return rows;
        };
        static int runs = 0;
        warm(runs, readAll);
        int rows = 0;
        for (auto _ : state)
            rows = readAll();
        state.counters["rows"] = rows;
        verified(state, rows == MonthRecords,
                 "the bare select read " + std::to_string(rows) + " records of the month's " +
                     std::to_string(MonthRecords));
    });
}
BENCHMARK(openJournalBareSelect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

void openJournalMonth(benchmark::State& state) {
    guarded(state, [&] {
        BenchDatabase& table = journalTable();
        const JournalFilter f = screenFilter();
        static int runs = 0;
        warm(runs, [&] { openJournal(table.db(), f); });
        int rows = 0;
        for (auto _ : state)
            rows = openJournal(table.db(), f)->recordCount();
        state.counters["rows"] = rows;
        verified(state, rows == MonthRecords,
                 "the journal screen read " + std::to_string(rows) + " records of the month's " +
                     std::to_string(MonthRecords));
    });
}
BENCHMARK(openJournalMonth)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

AddComparison screenCost{{"journal screen, a month with 100,000 records: opened vs the bare "
                          "select of the same rows",
                          "openJournalBareSelect", "openJournalMonth", 3}};

} // namespace
