/*
 * Tests HoursLedger, which writes accounts_dep.h_tabel rows (worker, shift, month, year and one
 * column per day) from the positions in accounts_dep.smena. The fixture seeds the catalog and
 * builds one ledger on the fixture's data module. Each test adds positions with addPosition and
 * then calls updateDay for one worker, shift and day, or rebuildMonth for a whole month. It then
 * compares the rows through ledgerRows. The cases are day updates after inserts and deletes, a
 * rebuild matching per-day saves, a failed rebuild, parallel clients, and a version check run in
 * the middle of a rebuild.
 */
#include "app/version_check.h"
#include "positions/hours_ledger.h"
#include "support/db_fixture.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <thread>

using namespace sdelka;
using namespace sdelka::test;

class HoursLedgerTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        ledger = std::make_unique<HoursLedger>(*dm_);
    }
    // The piecework rows as "worker/shift/month.year: day=hours ..." for the days that hold a
    // value.
    QStringList ledgerRows() {
        QStringList out;
        QString days;
        for (int d = 1; d <= 31; ++d)
            days += QString("|| coalesce(' %1=' || d%1, '') ").arg(d);
        return rows(
            QString("select w_id||'/'||smena||'/'||month||'.'||year||':' %1 from "
                    "accounts_dep.h_tabel where smena > 0 order by w_id, smena, year, month")
                .arg(days));
    }
    // Removes the position row directly; the ledger only follows once updateDay is called for that
    // day.
    void del(int id) { exec(QString("delete from accounts_dep.smena where id=%1").arg(id)); }
    std::unique_ptr<HoursLedger> ledger;
};

TEST_F(HoursLedgerTest, DayRulesAfterSavesAndDeletions) {
    const QDate d3(2026, 3, 3), d4(2026, 3, 4);
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    };
    // The steps share one database and run in order, so each expectation includes every earlier
    // step; deleting position 1 (7 h) from day 3's 11 h leaves 4.
    const std::vector<Step> steps = {
        {"first position of the month inserts one row with one day",
         [&] {
             addPosition(1, 1, 1, "2026-03-03", "no", 7);
             ledger->updateDay(1, 1, d3);
         },
         {"1/1/3.2026: 3=7"}},
        {"a second position of the same day sums",
         [&] {
             addPosition(2, 1, 1, "2026-03-03", "no", 4);
             ledger->updateDay(1, 1, d3);
         },
         {"1/1/3.2026: 3=11"}},
        {"another day fills its own cell",
         [&] {
             addPosition(3, 1, 1, "2026-03-04", "no", 2);
             ledger->updateDay(1, 1, d4);
         },
         {"1/1/3.2026: 3=11 4=2"}},
        {"0 hours writes 0 and creates the row",
         [&] {
             // Worker 2 in shift 4 gets a row of its own, and a position of 0 hours writes "4=0",
             // which differs from an empty day.
             addPosition(4, 2, 4, "2026-03-04", "no", 0);
             ledger->updateDay(2, 4, d4);
         },
         {"1/1/3.2026: 3=11 4=2", "2/4/3.2026: 4=0"}},
        {"deleting one of two leaves the other's hours",
         [&] {
             del(1);
             ledger->updateDay(1, 1, d3);
         },
         {"1/1/3.2026: 3=4 4=2", "2/4/3.2026: 4=0"}},
        {"deleting the last of a day empties the day",
         [&] {
             // Once no position is left on day 3, the day's cell becomes null rather than 0.
             del(2);
             ledger->updateDay(1, 1, d3);
         },
         {"1/1/3.2026: 4=2", "2/4/3.2026: 4=0"}},
        {"deleting the last of the month removes the row",
         [&] {
             // With no day of the month left holding a value, the whole row of worker 1, shift 1
             // is removed.
             del(3);
             ledger->updateDay(1, 1, d4);
         },
         {"2/4/3.2026: 4=0"}},
        {"a day of 0 hours left behind keeps its 0",
         [&] {
             // Position 4 (0 hours) still stands on this day, so after adding 3 hours and deleting
             // them the day returns to 0, not to empty.
             addPosition(5, 2, 4, "2026-03-04", "no", 3);
             ledger->updateDay(2, 4, d4);
             del(5);
             ledger->updateDay(2, 4, d4);
         },
         {"2/4/3.2026: 4=0"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(ledgerRows(), step.expected) << step.what;
    }
}

TEST_F(HoursLedgerTest, RebuildEqualsSavingEveryPositionOnceInAnyOrder) {
    // A month of positions of three workers in all shifts, some days with two positions, plus
    // positions of the neighbouring months that must stay out.
    QRandomGenerator rng(7);
    struct Pos {
        int w, shift;
        QDate day;
    };
    std::vector<Pos> positions;
    int id = 1;
    // Each worker's days advance by 1 to 3; each day gets one or two positions with a random shift
    // of 1 to 4 and 0 to 11 hours, and every position is kept for the replay.
    for (int w = 1; w <= 3; ++w)
        for (int day = 1; day <= 30; day += 1 + int(rng.bounded(3)))
            for (int k = 0; k < 1 + int(rng.bounded(2)); ++k) {
                const Pos p{w, 1 + int(rng.bounded(4)), QDate(2026, 4, day)};
                addPosition(id++, p.w, p.shift, p.day.toString(Qt::ISODate), "no",
                            int(rng.bounded(12)));
                positions.push_back(p);
            }
    // These neighbouring-month positions lie outside April, so neither the saves nor the rebuild
    // may put them into April's rows.
    addPosition(id++, 1, 1, "2026-05-01", "no", 5);
    addPosition(id++, 1, 1, "2026-03-31", "no", 5);
    // This row gives no smena, and the final check finds it under smena 0, so no ledgerRows call
    // ever shows it.
    exec("insert into accounts_dep.h_tabel(w_id, month, year, i_type, i_night, d1) "
         "values (1, 4, 2026, 7777, 0, 6)");
    // A stale row the rebuild must replace.
    exec("insert into accounts_dep.h_tabel(w_id, month, year, smena, d30) values (3, 4, 2026, 2, "
         "99)");

    // The shuffle uses its own fixed seed, so saves arrive in an order unrelated to worker, day or
    // insertion.
    std::shuffle(positions.begin(), positions.end(), std::mt19937(11));
    // Clears every piecework row, the stale one included, so the saves build April from nothing
    // while the smena-0 row stays.
    exec("delete from accounts_dep.h_tabel where smena > 0");
    for (const Pos& p : positions)
        ledger->updateDay(p.w, p.shift, p.day);
    const QStringList bySaves = ledgerRows();
    ASSERT_FALSE(bySaves.isEmpty());

    // The stale row is restored so that the rebuild, not the saves, has to replace it.
    exec("insert into accounts_dep.h_tabel(w_id, month, year, smena, d30) values (3, 4, 2026, 2, "
         "99)");
    std::vector<std::pair<int, int>> progress;
    // Records every progress report as (day, days in the month).
    ledger->rebuildMonth(4, 2026, [&](int day, int days) { progress.emplace_back(day, days); });
    EXPECT_EQ(ledgerRows(), bySaves);
    // And both agree with the positions themselves: every April day of every worker and shift
    // holds the hours of that day's positions, no April row has a twin or no day. (A day is
    // written "day.4.2026", a row "worker/shift/4.2026".)
    QStringList aprilFaults;
    // ledgerFaults covers all months; the pattern keeps those that name April, as a day ".4.2026"
    // or as a row "/4.2026".
    for (const QString& fault : ledgerFaults())
        if (fault.contains(QRegularExpression("[./]4\\.2026")))
            aprilFaults << fault;
    EXPECT_EQ(aprilFaults, QStringList{});
    // Progress is expected exactly twice here: at day 1 and at day 30 of April's 30.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 30}, {30, 30}}));
    // The household row is untouched.
    EXPECT_EQ(rows("select smena||'/'||i_type||'/'||d1 from accounts_dep.h_tabel where smena=0"),
              QStringList{"0/7777/6"});
}

TEST_F(HoursLedgerTest, RebuildCoversTheDaysOfTheMonthOnly) {
    // A leap day and the first day of the next month, for the same worker and shift.
    addPosition(1, 1, 2, "2024-02-29", "no", 9);
    addPosition(2, 1, 2, "2024-03-01", "no", 4);
    int days = 0;
    // The callback receives the month's length: 29 for this February, so the position of March 1
    // stays out of the rebuilt month.
    ledger->rebuildMonth(2, 2024, [&](int, int n) { days = n; });
    EXPECT_EQ(days, 29);
    EXPECT_EQ(ledgerRows(), QStringList{"1/2/2.2024: 29=9"});
    // Rebuilding April must leave February's row as it was and keep the position of May 1 out.
    addPosition(3, 1, 2, "2024-04-30", "no", 3);
    addPosition(4, 1, 2, "2024-05-01", "no", 6);
    ledger->rebuildMonth(4, 2024, [&](int, int n) { days = n; });
    EXPECT_EQ(days, 30);
    EXPECT_EQ(ledgerRows(), QStringList({"1/2/2.2024: 29=9", "1/2/4.2024: 30=3"}));
}

TEST_F(HoursLedgerTest, ARefusedRebuildLeavesTheOldMonth) {
    addPosition(1, 1, 1, "2026-04-02", "no", 5);
    ledger->updateDay(1, 1, QDate(2026, 4, 2));
    const QStringList before = ledgerRows();
    // A position whose hours do not fit the ledger's column makes the day refused.
    exec("alter table accounts_dep.h_tabel add constraint small_days check (coalesce(d3,0) < 24)");
    addPosition(2, 2, 1, "2026-04-03", "no", 30);
    // Together with the next check, the throw shows the rebuild keeps none of its work: the row of
    // day 2, rewritten before the failure, is as it was.
    EXPECT_THROW(ledger->rebuildMonth(4, 2026), DatabaseError);
    EXPECT_EQ(ledgerRows(), before);
}

TEST_F(HoursLedgerTest, ParallelDayRulesLeaveOneRowWithTheRightSums) {
    // Five positions of worker 1 in shift 3, one per day, each holding as many hours as its day
    // number.
    for (int day = 1; day <= 5; ++day)
        addPosition(day, 1, 3, QDate(2026, 6, day).toString(Qt::ISODate), "no", day);
    std::vector<std::thread> clients;
    std::atomic<int> failures{0};
    // Eight clients, each with its own Database connection, data module and ledger.
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&, c] {
            try {
                Database db;
                db.open(settings());
                TDataModule6 dm(db);
                HoursLedger ledger(dm);
                // Every client updates each of the five days five times, starting at day 1 + (1 +
                // c) % 5, so clients write the same row in different orders at once.
                for (int round = 0; round < 5; ++round)
                    for (int day = 1; day <= 5; ++day)
                        ledger.updateDay(1, 3, QDate(2026, 6, 1 + (day + c) % 5));
            } catch (const DatabaseError&) {
                // Any DatabaseError in a client counts, and the test expects none.
                ++failures;
            }
        });
    }
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // All 200 updates must end in a single row whose days hold 1 to 5 hours.
    EXPECT_EQ(ledgerRows(), QStringList{"1/3/6.2026: 1=1 2=2 3=3 4=4 5=5"});
}

// Another action on the same connection while a rebuild goes through its days (the register's
// version check, which its timer runs every 30 seconds) leaves the rebuilt month exactly as a
// rebuild alone leaves it: no two actions share a statement.
TEST_F(HoursLedgerTest, AVersionCheckDuringARebuildLeavesItsLedgerWhole) {
    // Worker 1 + day % 2 and shift 1 + day % 4 on days 3, 6 … 27 give four distinct worker and
    // shift pairs: (2,2), (1,3), (2,4) and (1,1).
    for (int day = 1; day <= 9; ++day)
        addPosition(day, 1 + day % 2, 1 + day % 4, QDate(2026, 4, 3 * day).toString(Qt::ISODate),
                    "no", day);
    ledger->rebuildMonth(4, 2026);
    const QStringList alone = ledgerRows();
    ASSERT_EQ(alone.size(), 4);
    // Empties the ledger so the second rebuild starts from the same state as the first.
    exec("delete from accounts_dep.h_tabel");
    int checks = 0;
    // On the day-1 progress report the version check runs on the same data module while the
    // rebuild is still in progress.
    ledger->rebuildMonth(4, 2026, [&](int day, int) {
        if (day == 1) {
            checkVersion(*dm_, BuildStamp{20300101, 1});
            ++checks;
        }
    });
    // The day-1 report must come once, so the check ran exactly once during the rebuild.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(ledgerRows(), alone);
}
