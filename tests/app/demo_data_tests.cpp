#include "positions/month_close.h"
#include "register/register_screen.h"
#include "support/db_fixture.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/month_timesheet.h"

#include <QProcess>

using namespace sdelka;
using namespace sdelka::test;

using DemoDataTest = DbTest;

// The demo shop of scripts/demo: it loads into the schema, holds what every screen needs, and
// its hours ledger is in step with its positions.
TEST_F(DemoDataTest, TheDemoShopLoadsWithItsLedgerInStep) {
    const QString demo = qEnvironmentVariable("SDELKA_SCHEMA_DIR") + QStringLiteral("/demo.sql");
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), testHost(),
                QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), dbName_,
                QStringLiteral("-f"), demo});
    ASSERT_TRUE(psql.waitForFinished(60000));
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();

    EXPECT_GE(scalar("select count(*) from accounts_dep.person").toInt(), 25);
    EXPECT_GE(scalar("select count(*) from cmn_gds_and_srv.gds_and_srv where id < 7777").toInt(),
              40);
    EXPECT_EQ(scalar("select count(*) from cmn_classifier.item where id_level = 2").toInt(), 6);
    EXPECT_EQ(
        scalar("select count(*) from cmn_classifier.item where id_level = 2 and b_excluded = 1")
            .toInt(),
        1);
    EXPECT_EQ(scalar("select count(*) from accounts_dep.vid_oper where id in (2, 3) and "
                     "upper(vid) like '%КРАСКА%'")
                  .toInt(),
              2);
    EXPECT_GT(
        scalar("select count(*) from accounts_dep.fatigue where id_o in (7777, 7778)").toInt(), 0);
    EXPECT_EQ(ledgerFaults(), QStringList{});

    // Every shift of the busiest day is listed in the register with its sums and marks.
    const QDate busiest = scalar("select data from accounts_dep.smena group by data order by "
                                 "count(*) desc limit 1")
                              .toDate();
    dm_->setShiftParams(busiest, "ta");
    int listed = 0;
    for (int shift = 1; shift <= 4; ++shift) {
        DataSet& list = dm_->shiftList(shift);
        list.open();
        EXPECT_GT(list.recordCount(), 0) << shift;
        listed += list.recordCount();
    }
    EXPECT_EQ(listed,
              scalar(QString("select count(*) from accounts_dep.smena where data='%1' and ok "
                             "is not null and ok <> 'ta'")
                         .arg(busiest.toString(Qt::ISODate)))
                  .toInt());
    dm_->Oper.open();
    EXPECT_GT(dm_->Oper.recordCount(), 100);

    // The previous month is closed again after a reopening, and what changed in between is the
    // foreman's one correction: the demo's closes kept the figures the program takes.
    const QDate previous = QDate::currentDate().addMonths(-1);
    EXPECT_TRUE(MonthCloseStore(*dm_).stateOf(previous).closed);
    const auto changes = openChangesSinceClose(*db_, previous.month(), previous.year());
    ASSERT_EQ(changes->recordCount(), 1);
    EXPECT_EQ(changes->field("w_id").toInt(), 1);
    EXPECT_EQ(changes->field("kind_name").toString(), "Сделка");
    EXPECT_GT(changes->decimal<2>(0, "money_change"), Money());
    EXPECT_EQ(changes->decimal<6>(0, "hours_change"), Fixed<6>());
    // Open again, so that the rebuilds below may run.
    exec("delete from accounts_dep.sdelka_month_snapshot; delete from "
         "accounts_dep.sdelka_month_close");

    // Every month of entries shows in all four timesheets, and its household rows are those a
    // rebuild of the month makes.
    const QString householdRows =
        "select string_agg(concat_ws('/', w_id, i_type, i_night, id_nom, "
        "month, year, d1, d5, d10, d15, d20, d25, d28, d31), ';' order by "
        "w_id, i_type, i_night, id_nom, year, month) from "
        "accounts_dep.h_tabel where smena = 0";
    const QString before = scalar(householdRows).toString();
    EXPECT_FALSE(before.isEmpty());
    for (const QString& month :
         rows("select distinct i_mnth||'/'||i_year from accounts_dep.fatigue")) {
        const int m = month.section('/', 0, 0).toInt(), y = month.section('/', 1, 1).toInt();
        for (TimesheetMode mode : {TimesheetMode::Piecework, TimesheetMode::Household,
                                   TimesheetMode::AveragePiecework, TimesheetMode::General}) {
            DataSet sheet(*db_, "TabelSet", timesheetStatement(mode));
            bindMonth(sheet, mode, m, y);
            sheet.open();
            EXPECT_GT(sheet.recordCount(), 0) << month.toStdString() << " " << int(mode);
        }
        for (GroupTimesheetKind kind :
             {GroupTimesheetKind::Household, GroupTimesheetKind::AveragePiecework})
            EXPECT_GT(openGroupTimesheet(*db_, kind, m, y)->recordCount(), 0)
                << month.toStdString() << " " << int(kind);
        EXPECT_GT(openPayrollSummary(*db_, m, y)->recordCount(), 0) << month.toStdString();
        HoursLedger(*dm_).rebuildHouseholdMonth(m, y);
    }
    EXPECT_EQ(scalar(householdRows).toString(), before);
}
