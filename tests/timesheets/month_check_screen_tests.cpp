/*
 * Tests the month check screen against a database with two March positions, one not accepted by
 * the master, and the hours ledger rebuilt for that month. Preparing the screen for March fills
 * the summary and findings grid, which the spreadsheet export then writes out. A double click
 * queued before open() makes it return the chosen finding's place. Once every position is
 * accepted, preparing again reports that nothing was found.
 */
#include "positions/hours_ledger.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "support/xlsx_reader.h"
#include "timesheets/month_check_screen.h"

using namespace sdelka;
using namespace sdelka::test;

namespace {

using MonthCheckScreenTest = DbTest;

// The screen lists the month's findings with their counts, gives the chosen one's place for the
// register to show and writes the list into a spreadsheet.
TEST_F(MonthCheckScreenTest, ListsCountsAndOpensWhatItFinds) {
    seedCatalog();
    // Position 1, Ivanov's on shift 2, keeps the mark "no" and becomes the only finding; position
    // 2 is already accepted.
    addPosition(1, 1, 2, "2026-03-04", "no");
    addPosition(2, 2, 1, "2026-03-05", "ok");
    HoursLedger(*dm_).rebuildMonth(3, 2026);
    MessageLog log;
    MonthCheckScreen screen(*dm_);

    screen.prepare(QDate(2026, 3, 1));
    EXPECT_EQ(screen.SummaryLabel->text(), "Не приняты мастером: 1");
    ASSERT_EQ(screen.FindingsGrid->model()->rowCount(), 1);
    EXPECT_EQ(screen.FindingsGrid->model()->index(0, 1).data().toString(), "Иванов И.И.");

    DesktopLog desktop;
    screen.ExcelButton->click();
    ASSERT_EQ(desktop.opened().size(), 1u);
    EXPECT_TRUE(exportedAs(desktop.opened().front(), "Проверка месяца 03.2026", ".xlsx"));
    const Sheet sheet = readSheet(desktop.opened().front());
    EXPECT_EQ(sheet.cell("A1")->value, "Проверка месяца: Март 2026");
    EXPECT_EQ(sheet.cell("A2")->value, "Не приняты мастером");
    EXPECT_EQ(sheet.cell("E5")->value, "сумма 22.50");

    // open() runs the screen as a modal, so the double click is queued to run inside it and choose
    // the single finding.
    whenModal([&](QWidget*) {
        screen.FindingsGrid->setCurrentIndex(screen.FindingsGrid->model()->index(0, 0));
        Q_EMIT screen.FindingsGrid->doubleClicked(screen.FindingsGrid->currentIndex());
    });
    const std::optional<FindingPlace> shown = screen.open(QDate(2026, 3, 1));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->table, "smena");
    EXPECT_EQ(shown->row, 1);
    EXPECT_EQ(shown->day, QDate(2026, 3, 4));
    EXPECT_EQ(shown->shift, 2);

    // A sound month says so.
    exec("update accounts_dep.smena set ok = 'ok'");
    screen.prepare(QDate(2026, 3, 1));
    EXPECT_EQ(screen.SummaryLabel->text(), "Проверка ничего не нашла.");
    EXPECT_EQ(log.boxes().size(), 1u) << log.last().toStdString(); // where the file went
}

} // namespace
