/*
 * Tests closing months with MonthCloseStore: a closed month refuses every write that would change
 * it until it is reopened with a reason. Each close keeps a snapshot of the month's money and
 * hours per worker and kind, and each close and reopening is kept as a record. The fixture builds
 * the March described above it. monthData fingerprints the tables, so a refused write can be shown
 * to leave everything as it was. Further tests cover changes since a close, saves racing a close,
 * the month lock the check takes, a database without the close tables, and the optional triggers
 * script.
 */
#include "catalogs/catalog_store.h"
#include "positions/hours_ledger.h"
#include "positions/month_close.h"
#include "positions/position_store.h"
#include "support/db_fixture.h"
#include "timesheets/household_store.h"
#include "timesheets/month_timesheet.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <thread>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// March 2026: Ivanov (1) 8 h accepted and 4 h not yet, Petrov (2) 6 h; Ivanov's household works
// 4 h at 100 by day and 2 h at 120 at night, his average piecework 8 h at 50; a worker (3) with
// household works only. An April position of Petrov's, and a product (101) whose only position
// is in March.
class MonthCloseTest : public DbTest {
protected:
    // Both ledgers are rebuilt from the positions before the household entries go in, and the role
    // is set last, once the data is in place.
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (3, 'Сидоров С.С.', "
             "'Грузчик');"
             "insert into cmn_gds_and_srv.gds_and_srv(id, s_caption, s_description, id_msm_bs, "
             "massa, id_class_item) values (101, 'Шкаф ШК-1', '', 6, 1, 50);"
             "insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) values "
             "(1002, 10, 0, 101, 5)");
        // addPosition takes id, worker, shift, day, mark and hours, then optionally product and
        // operation, as position 5 uses for product 101.
        addPosition(1, 1, 1, "2026-03-02", "ok", 8);
        addPosition(2, 1, 1, "2026-03-03", "no", 4);
        addPosition(3, 2, 2, "2026-03-05", "ok", 6);
        addPosition(4, 2, 1, "2026-04-01", "ok", 5);
        addPosition(5, 2, 1, "2026-03-06", "ok", 2, 101, 1002);
        HoursLedger(*dm_).rebuildMonth(3, 2026);
        HoursLedger(*dm_).rebuildMonth(4, 2026);
        HouseholdStore store(*dm_);
        store.insert({{1, 7777, 0, 50}, QDate(2026, 3, 2), 4, *Money::parse(u"100"), false});
        store.insert({{1, 7777, 1, 50}, QDate(2026, 3, 3), 2, *Money::parse(u"120"), false});
        store.insert({{1, 7778, 0, 50}, QDate(2026, 3, 4), 8, *Money::parse(u"50"), false});
        store.insert({{3, 7777, 0, 50}, QDate(2026, 3, 9), 3, *Money::parse(u"90"), false});
        dm_->actor.role = QStringLiteral("полный доступ");
    }
    // Everything a month's figures are made of, to show that a refused write left it alone.
    QStringList monthData() {
        return rows("select 's|' || id || '|' || w_id || '|' || data || '|' || smena || '|' || "
                    "time || '|' || coalesce(ok, '') || '|' || cena from accounts_dep.smena "
                    "union all select 'f|' || id || '|' || id_p || '|' || d_date || '|' || cnt "
                    "|| '|' || price from accounts_dep.fatigue union all select 'h|' || w_id || "
                    "'|' || smena || '|' || i_type || '|' || month || '|' || coalesce(d2, 0) || "
                    "'|' || coalesce(d3, 0) || '|' || coalesce(d5, 0) from accounts_dep.h_tabel "
                    "union all select 'o|' || id from accounts_dep.oper union all select 'p|' || "
                    "id from accounts_dep.person order by 1");
    }
    // Ten pieces with one reject at 2.5 make (10 − 1) × 2.5 = 22.50, the unaccepted money the
    // snapshot shows for worker 1.
    PositionValues position(int worker, const QDate& day, int hours) {
        PositionValues p;
        p.workerId = worker;
        p.productId = 100;
        p.operationId = 1000;
        p.price = *Price::parse(u"2.5");
        p.pieces = *Quantity::parse(u"10");
        p.rejects = 1;
        p.day = day;
        p.shift = 1;
        p.hours = hours;
        return p;
    }
    // A fresh store for each call, so no call relies on state left by an earlier one.
    MonthCloseStore closer() { return MonthCloseStore(*dm_); }
};

// Every write that would change a closed month is refused with the month's message and writes
// nothing; once the month is reopened the same writes go through.
TEST_F(MonthCloseTest, EveryWriteOfAClosedMonthIsRefusedAndWorksOnceReopened) {
    const QDate march(2026, 3, 10), april(2026, 4, 10);
    PositionStore positions(*dm_);
    HouseholdStore household(*dm_);
    CatalogStore catalog(*dm_);
    // The lowest id is the first household entry inserted in SetUp, worker 1's 4 h on day 2.
    const int entry = scalar("select min(id) from accounts_dep.fatigue").toInt();
    struct Write {
        const char* what;
        std::function<void()> run;
    };
    // Every write touches March: moving position 4 from April into March and position 3 from March
    // out to April both count, as do the catalog deletions that would take away the month's data.
    const std::vector<Write> writes = {
        {"a new position", [&] { positions.insert(position(1, march, 3)); }},
        {"a changed position", [&] { positions.update(1, position(1, QDate(2026, 3, 2), 9)); }},
        {"a position moved into the month",
         [&] { positions.update(4, position(2, QDate(2026, 3, 20), 5)); }},
        {"a position moved out of the month",
         [&] { positions.update(3, position(2, QDate(2026, 4, 2), 6)); }},
        {"a deleted position", [&] { positions.remove(2); }},
        {"an accepted position", [&] { positions.setMark(2, "ok"); }},
        {"a painting operator's share",
         [&] { positions.insertShare(2, 7780, *Money::parse(u"30"), march, 1, 2); }},
        {"a position's helpers",
         [&] {
             positions.addHelper(1, 2, *Money::parse(u"10"), 2);
             positions.saveHelpers(1, position(1, QDate(2026, 3, 2), 8));
         }},
        {"a new household entry",
         [&] {
             household.insert({{2, 7777, 0, 50}, march, 2, *Money::parse(u"100"), false});
         }},
        {"a changed household entry",
         [&] {
             household.update(
                 entry, {{1, 7777, 0, 50}, QDate(2026, 3, 2), 6, *Money::parse(u"100"), false});
         }},
        {"a deleted household entry", [&] { household.remove(entry); }},
        {"the average-piecework prices", [&] { household.recomputeAveragePrices(3, 2026); }},
        {"the piecework rebuild", [&] { HoursLedger(*dm_).rebuildMonth(3, 2026); }},
        {"the household rebuild", [&] { HoursLedger(*dm_).rebuildHouseholdMonth(3, 2026); }},
        {"a ledger day", [&] { HoursLedger(*dm_).updateDay(1, 1, QDate(2026, 3, 2)); }},
        {"a worker with entries in the month", [&] { catalog.deleteWorker(3); }},
        {"a product's prices", [&] { catalog.deleteProductPrices(101); }},
        {"a product with its positions", [&] { catalog.deleteProduct(101, true); }},
    };
    // Closed before the fingerprint, so the comparison covers only what the writes would change.
    closer().close(3, 2026);
    const QStringList before = monthData();
    for (const Write& w : writes) {
        try {
            // A write that goes through is a failure; an exception other than ClosedMonth escapes
            // and fails the test.
            w.run();
            ADD_FAILURE() << w.what << " went through";
        } catch (const ClosedMonth& refused) {
            EXPECT_EQ(refused.text(), "Месяц Март 2026 закрыт: изменения запрещены.") << w.what;
        }
        // Compared after each write, so even a partly carried out write shows as a difference.
        EXPECT_EQ(monthData(), before) << w.what;
    }
    // April stays open: its position changes.
    positions.update(4, position(2, april, 7));
    EXPECT_EQ(scalar("select time from accounts_dep.smena where id = 4"), 7);
    // Nothing of the refused helpers stayed behind but the scratch list.
    exec("delete from accounts_dep.person_temp");

    // Reopening needs a reason; the text is kept in the close history.
    closer().reopen(3, 2026, "исправление мастера");
    for (const Write& w : writes)
        EXPECT_NO_THROW(w.run()) << w.what;
    // After all the writes have gone through, the ledger must still agree with the positions.
    EXPECT_EQ(ledgerFaults(), QStringList());
}

// A close takes the month's figures per worker and kind as the month timesheets sum them, and
// records who closed it; a reopening needs a reason and is kept too.
TEST_F(MonthCloseTest, TheSnapshotIsTheTimesheetsAndEveryCloseAndReopeningIsKept) {
    closer().close(3, 2026);
    const QString snapshot = "select w_id || '/' || kind || ': ' || money || ' ' || hours || ' ' "
                             "|| unaccepted_count || ' ' || unaccepted_money from "
                             "accounts_dep.sdelka_month_snapshot order by w_id, kind";
    // Worked figures: worker 1's kind 7777 is 4 h × 100 + 2 h × 120 = 640.00 over 6 h, kind 7778
    // is 8 h × 50 = 400.00, worker 3 has 3 h × 90 = 270.00, and worker 2's two positions make
    // 45.00 over 8 h.
    EXPECT_EQ(rows(snapshot), (QStringList{"1/0: 45.00 12 1 22.50", "1/7777: 640.00 6 0 0.00",
                                           "1/7778: 400.00 8 0 0.00", "2/0: 45.00 8 0 0.00",
                                           "3/7777: 270.00 3 0 0.00"}));
    // The same as each timesheet's lines of the worker, added.
    const std::pair<TimesheetMode, int> kinds[] = {{TimesheetMode::Piecework, 0},
                                                   {TimesheetMode::Household, 7777},
                                                   {TimesheetMode::AveragePiecework, 7778}};
    // Each timesheet's f_price is summed per worker id and compared with the snapshot's money text
    // for that worker and kind.
    for (const auto& [mode, kind] : kinds) {
        const auto sheet = openTimesheet(*db_, mode, 3, 2026);
        std::map<int, Money> money;
        for (int r = 0; r < sheet->recordCount(); ++r)
            money[sheet->value(r, "id").toInt()] += sheet->decimal<2>(r, "f_price");
        for (const auto& [worker, sum] : money)
            EXPECT_EQ(
                scalar(QString("select money::text from accounts_dep.sdelka_month_snapshot where "
                               "w_id = %1 and kind = %2")
                           .arg(worker)
                           .arg(kind))
                    .toString(),
                sum.toDatabase())
                << worker << "/" << kind;
    }
    EXPECT_TRUE(closer().state(3, 2026).closed);
    EXPECT_FALSE(closer().state(4, 2026).closed);

    // Closing twice, reopening an open month or without a reason: refused, nothing recorded.
    const auto refused = [](const std::function<void()>& act) {
        try {
            act();
        } catch (const Refusal& r) {
            return r.text();
        }
        return QString();
    };
    EXPECT_EQ(refused([&] { closer().close(3, 2026); }), "Месяц Март 2026 уже закрыт.");
    EXPECT_EQ(refused([&] { closer().reopen(3, 2026, "  "); }),
              "Укажите причину: без нее месяц не открывается.");
    EXPECT_EQ(refused([&] { closer().reopen(4, 2026, "причина"); }),
              "Месяц Апрель 2026 не закрыт.");
    // The reason keeps no surrounding spaces, as the stored "поздняя поправка" shows.
    closer().reopen(3, 2026, "  поздняя поправка ");
    closer().close(3, 2026);
    const QString who = QString("postgres|") + dm_->actor.osUser + "|" + dm_->actor.host;
    // Three records only: the close, the reopening with its reason, and the second close; the
    // refused attempts left none.
    EXPECT_EQ(rows("select closed || '|' || app_role || '|' || reason from "
                   "accounts_dep.sdelka_month_close order by id"),
              (QStringList{"true|полный доступ|", "false|полный доступ|поздняя поправка",
                           "true|полный доступ|"}));
    // All records carry the same combination of database user, OS user and host, each non-empty.
    EXPECT_EQ(scalar("select count(distinct db_user || os_user || host) from "
                     "accounts_dep.sdelka_month_close where os_user <> '' and host <> ''"),
              1);
    // Ten rows after two closes of five rows each: a new close adds its own snapshot instead of
    // replacing the old one.
    EXPECT_EQ(scalar("select count(*) from accounts_dep.sdelka_month_snapshot"), 10);
    // April comes first here; March's closed money is 45 + 640 + 400 + 45 + 270 = 1400.00.
    const auto months = closer().openMonths();
    ASSERT_EQ(months->recordCount(), 2);
    EXPECT_EQ(months->value(0, "month_name").toString(), "Апрель 2026");
    EXPECT_EQ(months->value(0, "state").toString(), "открыт");
    EXPECT_EQ(months->value(1, "month_name").toString(), "Март 2026");
    EXPECT_TRUE(months->value(1, "state").toString().startsWith("закрыт "));
    EXPECT_EQ(months->value(1, "closed_money").toString(), "1400.00");
    EXPECT_EQ(months->value(1, "reopenings").toInt(), 1);
    EXPECT_EQ(openCloseHistory(*db_, 3, 2026)->recordCount(), 3);
}

// After a reopening, a correction shows as exactly that worker's difference, also once the month
// is closed again; before any reopening there is nothing to show.
TEST_F(MonthCloseTest, TheChangesSinceTheCloseAreTheCorrectedWorkersDifference) {
    closer().close(3, 2026);
    // Before any reopening there is nothing to compare with, and right after a reopening nothing
    // has changed yet.
    EXPECT_EQ(openChangesSinceClose(*db_, 3, 2026)->recordCount(), 0);
    closer().reopen(3, 2026, "исправление мастера");
    EXPECT_EQ(openChangesSinceClose(*db_, 3, 2026)->recordCount(), 0);
    // Position 3 of worker 2 goes from 6 to 7 h, then its pieces become 13 directly, so (13 − 1) ×
    // 2.5 = 30.00 replaces 22.50: 45.00 becomes 52.50 and 8 h becomes 9.
    PositionStore(*dm_).update(3, position(2, QDate(2026, 3, 5), 7));
    exec("update accounts_dep.smena set kol_vo = 13 where id = 3");
    const auto line = [](const DataSet& changes, int r) {
        QStringList cells;
        for (const char* f : {"fio", "kind_name", "money_before", "money_after", "money_change",
                              "hours_before", "hours_after", "hours_change"})
            cells << changes.value(r, f).toString();
        return cells.join('|');
    };
    // The same line is expected after closing again, so money_before stays 45.00 from the close
    // before the reopening and is not taken from the new one.
    for (bool closedAgain : {false, true}) {
        if (closedAgain)
            closer().close(3, 2026);
        const auto changes = openChangesSinceClose(*db_, 3, 2026);
        ASSERT_EQ(changes->recordCount(), 1) << closedAgain;
        EXPECT_EQ(line(*changes, 0), "Петров П.П.|Сделка|45.00|52.50|7.50|8|9|1") << closedAgain;
    }
}

// Saves from two workstations race a close: every save lands before the close and is in its
// figures, or is refused; none gets in after it.
TEST_F(MonthCloseTest, SavesRacingACloseLandBeforeItOrAreRefused) {
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    // Each saving thread has its own connection. Days cycle through 28 and a repeat that is
    // refused as a duplicate is skipped. The first ClosedMonth ends the thread.
    const auto save = [&](int worker, int first) {
        Database db;
        db.open(settings());
        TDataModule6 dm(db);
        PositionStore store(dm);
        for (int n = 0; !stop; ++n) {
            try {
                store.insert(position(worker, QDate(2026, 3, 1 + (first + n) % 28), 1 + n % 3));
            } catch (const ClosedMonth&) {
                ++refused;
                return;
            } catch (const DuplicatePosition&) {
            }
        }
    };
    // Worker 1 starts on day 1 and worker 2 on day 15, each in its own thread.
    std::thread one(save, 1, 0), two(save, 2, 14);
    // Waits for at least 40 positions, the five from SetUp included, so the close falls while both
    // threads are still saving.
    while (scalar("select count(*) from accounts_dep.smena").toInt() < 40)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    closer().close(3, 2026);
    const int atClose = scalar("select count(*) from accounts_dep.smena").toInt();
    // Gives both threads time to try again after the close and be refused.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    one.join();
    two.join();
    // Each thread is refused exactly once, and no position was added after the close.
    EXPECT_EQ(refused.load(), 2);
    EXPECT_EQ(scalar("select count(*) from accounts_dep.smena").toInt(), atClose);
    // The figures of the close are the month as it stands.
    EXPECT_EQ(rows("select w_id || ' ' || money || ' ' || hours from "
                   "accounts_dep.sdelka_month_snapshot where kind = 0 order by w_id"),
              rows("select w_id || ' ' || sum((kol_vo-brak)*cena::numeric)::numeric(14,2) || ' ' "
                   "|| sum(time) from accounts_dep.smena where data between '2026-03-01' and "
                   "'2026-03-31' group by w_id order by w_id"));
    EXPECT_EQ(ledgerFaults(), QStringList());
}

// The check takes the month's lock under the key the program's ledger and close use.
TEST_F(MonthCloseTest, TheChecksLockIsTheLedgersMonthLock) {
    // Inside a transaction, asking whether the month is closed takes a shared advisory lock on the
    // month's key.
    Transaction tx(*db_);
    dm_->readInt("select accounts_dep.sdelka_month_closed(2026, 3)::int as c", "c");
    const qint64 key = monthLockKey(3, 2026);
    // For a single 64-bit key, pg_locks shows the high 32 bits in classid and the low 32 in objid,
    // with objsubid 1.
    EXPECT_EQ(dm_->readInt(QString("select count(*) as n from pg_locks where locktype = "
                                   "'advisory' and pid = pg_backend_pid() and mode = 'ShareLock' "
                                   "and objsubid = 1 and classid = %1 and objid = %2")
                               .arg(key >> 32)
                               .arg(key & 0xffffffff),
                           "n"),
              1);
}

// A database without the month close: every write works as before, every month is open, and a
// close says what the administrator must run.
TEST_F(MonthCloseTest, WithoutTheMonthCloseEveryMonthIsOpen) {
    // Removes the snapshot and close tables and the function that tells whether a month is closed.
    exec("drop table accounts_dep.sdelka_month_snapshot, accounts_dep.sdelka_month_close; drop "
         "function accounts_dep.sdelka_month_closed(integer, integer)");
    // A data module made after the drop, so it sees the month close as missing.
    TDataModule6 dm(*db_);
    EXPECT_FALSE(dm.monthCloseInstalled());
    MonthCloseStore store(dm);
    EXPECT_FALSE(store.state(3, 2026).closed);
    try {
        store.close(3, 2026);
        ADD_FAILURE() << "closed without the tables";
    } catch (const Refusal& r) {
        // The refusal's text must be the one naming what the administrator has to run.
        EXPECT_EQ(r.text(), monthCloseMissingText());
    }
    // The writes still work, and the ledger still agrees with the positions.
    PositionStore(dm).insert(position(1, QDate(2026, 3, 20), 3));
    PositionStore(dm).setMark(2, "ok");
    HouseholdStore(dm).recomputeAveragePrices(3, 2026);
    HoursLedger(dm).rebuildMonth(3, 2026);
    EXPECT_EQ(ledgerFaults(), QStringList());
}

// db/close_guard.sql makes every client of the database keep to a closed month: a direct insert,
// change or deletion there fails; the open months take them.
TEST_F(MonthCloseTest, TheOptionalTriggersRefuseDirectWritesIntoAClosedMonth) {
    QFile script(SDELKA_SOURCE_DIR "/db/close_guard.sql");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    exec(text);
    // Running the script again must succeed and change nothing.
    exec(text); // a second run changes nothing
    closer().close(3, 2026);
    const QStringList before = monthData();
    // An insert into March, a change of a March position, moving April's position 4 into March,
    // deleting worker 3's March entries, and a change of March's ledger.
    for (const char* direct :
         {"insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
          "time) values (1, 100, 1000, 1, 1, 0, '2026-03-20', 1, 1)",
          "update accounts_dep.smena set time = 1 where id = 1",
          "update accounts_dep.smena set data = '2026-03-01' where id = 4",
          "delete from accounts_dep.fatigue where id_p = 3",
          "update accounts_dep.h_tabel set d2 = 1 where month = 3"}) {
        // Runs on the fixture's connection through QSqlQuery, so a failure comes back as false
        // with its error text instead of a throw.
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("test-fixture")));
        EXPECT_FALSE(query.exec(QString::fromUtf8(direct))) << direct;
        EXPECT_TRUE(
            query.lastError().text().contains("Месяц Март 2026 закрыт: изменения запрещены."))
            << query.lastError().text().toStdString();
    }
    // None of the refused writes left a trace in the month's data.
    EXPECT_EQ(monthData(), before);
    // Position 4 is still in April, which the triggers leave open.
    exec("update accounts_dep.smena set time = 9 where id = 4");
    EXPECT_EQ(scalar("select time from accounts_dep.smena where id = 4"), 9);
}

} // namespace
