/*
 * Tests checkVersion against the single stamp row in accounts_dep.ver, and the login window that
 * acts on its outcome. A build stamp equal to the stored one is Current. An older one is
 * NewerBuildRan and leaves the row alone. A newer one, or an empty table, is Stamped and writes
 * the build's stamp. The login window shows its stamp in the title, reports a mismatch and ends
 * the program, once when the message closes and again from its 5 s timer. A current build instead
 * starts the register's 30 s timer, and runVersionCheckWhenIdle holds its check back while a
 * BusyScope on the register is open.
 */
#include "app/login_window.h"
#include "app/version_check.h"
#include "register/register_screen.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "widgets/busy_scope.h"

#include <QElapsedTimer>
#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

using VersionCheckTest = DbTest;

TEST_F(VersionCheckTest, OlderEqualAndNewerStamps) {
    // The delim column is set here so each case can show that every outcome, even one that leaves
    // the stamp unchanged, reloads DecimalDelimiter from the table.
    exec("update accounts_dep.ver set d=20241012, t=74325, delim=','");
    struct Case {
        BuildStamp build;
        VersionOutcome outcome;
        const char* storedAfter;
    };
    // The cases run in order against the same row. Dates compare before times, so 20241011/86399
    // is older than 20241012/74325. After the fifth case stamps 20241013/0, the sixth,
    // 20241012/80000, counts as older, although it is newer than the first stamp.
    const Case cases[] = {
        {{20241012, 74325}, VersionOutcome::Current, "20241012/74325"},
        {{20241012, 74324}, VersionOutcome::NewerBuildRan, "20241012/74325"},
        {{20241011, 86399}, VersionOutcome::NewerBuildRan, "20241012/74325"},
        {{20241012, 74326}, VersionOutcome::Stamped, "20241012/74326"},
        {{20241013, 0}, VersionOutcome::Stamped, "20241013/0"},
        {{20241012, 80000}, VersionOutcome::NewerBuildRan, "20241013/0"},
    };
    for (const Case& c : cases) {
        // Cleared before each call, so the check at the end of the loop proves that this call set
        // the delimiter.
        dm_->DecimalDelimiter.clear();
        EXPECT_EQ(checkVersion(*dm_, c.build), c.outcome) << c.build.date << "." << c.build.time;
        EXPECT_EQ(scalar("select d||'/'||t from accounts_dep.ver").toString(), c.storedAfter);
        EXPECT_EQ(dm_->DecimalDelimiter, ",");
    }
    // Stamping rewrites the one row and never adds a second.
    EXPECT_EQ(scalar("select count(*) from accounts_dep.ver").toInt(), 1);
}

TEST_F(VersionCheckTest, AnEmptyTableReceivesTheStamp) {
    exec("delete from accounts_dep.ver");
    EXPECT_EQ(checkVersion(*dm_, {20250101, 10}), VersionOutcome::Stamped);
    EXPECT_EQ(scalar("select d||'/'||t from accounts_dep.ver").toString(), "20250101/10");
    // The stamp just written now matches, so the same build is Current on its next start.
    EXPECT_EQ(checkVersion(*dm_, {20250101, 10}), VersionOutcome::Current);
}

TEST_F(VersionCheckTest, LoginWindowShowsTheRunningStampAndEndsAfterANewerBuild) {
    // The stored 20300101/1 is newer than the window's 20241012/74325, so activation takes the
    // mismatch path.
    exec("update accounts_dep.ver set d=20300101, t=1");
    MessageLog log;
    TForm1 reg(*dm_);
    TForm23 login(*dm_, reg, {20241012, 74325});
    int ended = 0;
    login.endProgram = [&] { ++ended; };

    login.onActivate();
    EXPECT_EQ(login.windowTitle(), "Авторизация (build: 20241012.74325)");
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.last(), "Версия программы не соответсвует БД! Запустите программу через 5 мин.");
    EXPECT_EQ(log.boxes()[0].caption, "Ошибка");
    EXPECT_EQ(log.boxes()[0].kind, MessageKind::Error);
    EXPECT_EQ(ended, 1); // the user closed the message

    // Nobody closes the message: the login window's timer ends the program after 5 seconds.
    EXPECT_TRUE(login.Timer1->isActive());
    // qWaitFor processes events for up to 8 s. The elapsed time of at least 4.5 s shows the second
    // end came from the timer and not sooner.
    EXPECT_EQ(login.Timer1->interval(), 5000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 2; }, 8000));
    EXPECT_GE(clock.elapsed(), 4500);
}

TEST_F(VersionCheckTest, ACurrentBuildStartsNormally) {
    exec("update accounts_dep.ver set d=20241012, t=74325");
    MessageLog log;
    TForm1 reg(*dm_);
    TForm23 login(*dm_, reg, {20241012, 74325});
    int ended = 0;
    login.endProgram = [&] { ++ended; };
    login.onActivate();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(login.Timer1->isActive());
    // With no mismatch, the login timer stays idle and the register's own timer runs every 30 s.
    EXPECT_TRUE(reg.Timer1->isActive());
    EXPECT_EQ(reg.Timer1->interval(), 30000);
}

// The register's timer during an action: the check waits until the action has ended, then runs
// once however often the timer fired meanwhile.
TEST_F(VersionCheckTest, TheTimersCheckWaitsForARunningAction) {
    exec("update accounts_dep.ver set d=20241012, t=74325");
    MessageLog log;
    TForm1 reg(*dm_);
    // The window carries the newer stamp 20241013/1, so a check that has run shows up as the
    // stored row changing to it.
    TForm23 login(*dm_, reg, {20241013, 1});
    {
        // While the scope is open, both calls are held back and the row keeps the old stamp.
        const BusyScope busy(&reg);
        login.runVersionCheckWhenIdle();
        login.runVersionCheckWhenIdle();
        EXPECT_EQ(scalar("select d||'/'||t from accounts_dep.ver").toString(), "20241012/74325");
    }
    // Right after the scope closes the check still has not run. It runs later from the event loop,
    // which qWaitFor drives for up to 2 s.
    EXPECT_EQ(scalar("select d||'/'||t from accounts_dep.ver").toString(), "20241012/74325");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return scalar("select d||'/'||t from accounts_dep.ver").toString() == "20241013/1"; },
        2000));
    // Without an action it runs at once.
    exec("update accounts_dep.ver set d=20241012, t=74325");
    login.runVersionCheckWhenIdle();
    EXPECT_EQ(scalar("select d||'/'||t from accounts_dep.ver").toString(), "20241013/1");
    EXPECT_TRUE(log.empty());
}
