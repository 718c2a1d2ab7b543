#include "positions/month_close.h"
#include "support/screen_helpers.h"
#include "support/screens_fixture.h"
#include "support/xlsx_reader.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/month_timesheet.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// November 2026 with Ivanov's and Petrov's positions, December with one of Ivanov's; logged in
// with full access, so the closes name that role.
class MonthCloseScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        seedCatalog();
        addPosition(1, 1, 1, "2026-11-05", "ok", 8);
        addPosition(2, 2, 1, "2026-11-06", "no", 4);
        addPosition(3, 1, 1, "2026-12-01", "ok", 8);
        logIn();
    }
    MonthCloseScreen& screen() { return screens->monthClose; }

    // The grid's line of a month, made the current one.
    void choose(const QString& month) {
        QAbstractItemModel* model = screen().MonthsGrid->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == month) {
                screen().MonthsGrid->setCurrentIndex(model->index(r, 0));
                return;
            }
        }
        ADD_FAILURE() << "no line of " << month.toStdString();
    }
    // A column of the current month's line as the grid shows it.
    QString shown(int column) {
        const QModelIndex current = screen().MonthsGrid->currentIndex();
        return current.sibling(current.row(), column).data().toString();
    }
    // Answers the reason dialog of "Открыть месяц" with the text.
    void reopenWith(const QString& reason) {
        whenModal([reason](QWidget* w) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            typeText(dialog->findChild<QLineEdit*>(), reason);
            dialog->accept();
        });
        screen().ReopenButton->click();
    }

    MessageLog log;
};

// The month's line follows each step: closed after the question, with who and its figures;
// reopened with the reason typed; and what changed since shows on screen and in the
// spreadsheet, before, after and the difference.
TEST_F(MonthCloseScreenTest, ClosesAndReopensAMonthAndShowsWhatChangedSince) {
    screen().prepare();
    ASSERT_EQ(screen().MonthsGrid->model()->rowCount(), 2);
    choose("Ноябрь 2026");
    EXPECT_EQ(shown(1), "открыт");
    EXPECT_TRUE(screen().CloseButton->isEnabled());
    EXPECT_FALSE(screen().ReopenButton->isEnabled());
    EXPECT_FALSE(screen().ChangesButton->isEnabled());

    log.answer({Answer::No});
    screen().CloseButton->click();
    ASSERT_EQ(log.boxes().size(), 1u);
    // The month check's findings come first: Petrov's position is not accepted, and the ledger
    // was never built.
    EXPECT_TRUE(log.last().startsWith("Проверка месяца нашла: Не приняты мастером: 1;"))
        << log.last().toStdString();
    EXPECT_TRUE(log.last().contains("Закрыть месяц Ноябрь 2026?"));
    EXPECT_EQ(log.boxes().back().kind, MessageKind::WarningQuestion);
    EXPECT_EQ(scalar("select count(*) from accounts_dep.sdelka_month_close").toInt(), 0);

    screen().CloseButton->click();
    EXPECT_TRUE(shown(1).startsWith("закрыт ")) << shown(1).toStdString();
    EXPECT_TRUE(shown(2).contains("полный доступ")) << shown(2).toStdString();
    // 9 good pieces at 2.5 each for both, in 12 hours.
    EXPECT_EQ(shown(3), "45.00");
    EXPECT_EQ(shown(4), "12");
    EXPECT_FALSE(screen().CloseButton->isEnabled());
    EXPECT_TRUE(screen().ReopenButton->isEnabled());

    reopenWith("  поздняя поправка мастера ");
    EXPECT_TRUE(shown(1).startsWith("открыт заново ")) << shown(1).toStdString();
    EXPECT_EQ(shown(5), "поздняя поправка мастера");
    EXPECT_TRUE(screen().ChangesButton->isEnabled());
    EXPECT_EQ(log.boxes().size(), 2u) << log.last().toStdString();

    // The correction: Ivanov made 20 pieces, not 10.
    exec("update accounts_dep.smena set kol_vo = 20 where id = 1");
    QString spreadsheet;
    whenModal([&](QWidget* w) {
        MonthChangesScreen& changes = screen().changes;
        EXPECT_EQ(w, &changes);
        EXPECT_TRUE(changes.HistoryLabel->text().contains("Причина: поздняя поправка мастера"))
            << changes.HistoryLabel->text().toStdString();
        QAbstractItemModel* rows = changes.ChangesGrid->model();
        EXPECT_EQ(rows->rowCount(), 1);
        QStringList line;
        for (int c = 0; c < rows->columnCount(); ++c)
            line << rows->index(0, c).data().toString();
        EXPECT_EQ(line,
                  QStringList({"Иванов И.И.", "Сделка", "22.50", "47.50", "25.00", "8", "8", "0"}));
        DesktopLog desktop;
        changes.ExcelButton->click();
        ASSERT_EQ(desktop.opened().size(), 1u);
        spreadsheet = desktop.opened().front();
        changes.reject();
    });
    screen().ChangesButton->click();
    ASSERT_TRUE(exportedAs(spreadsheet, "Изменения после закрытия 11.2026", ".xlsx"))
        << spreadsheet.toStdString();
    const Sheet sheet = readSheet(spreadsheet);
    EXPECT_EQ(sheet.cell("A1")->value, "Изменения после закрытия: Ноябрь 2026");
    EXPECT_TRUE(sheet.cell("A3")->value.contains("Причина: поздняя поправка мастера"));
    EXPECT_EQ(sheet.cell("A6")->value, "Иванов И.И.");
    EXPECT_EQ(sheet.cell("C6")->shown(), "22.50");
    EXPECT_EQ(sheet.cell("D6")->shown(), "47.50");
    EXPECT_EQ(sheet.cell("E6")->shown(), "25.00");

    // Closed again: a new close with the new figures; the changes stay to be seen.
    screen().CloseButton->click();
    EXPECT_EQ(shown(3), "70.00");
    EXPECT_TRUE(screen().ChangesButton->isEnabled());
    EXPECT_EQ(scalar("select count(*) from accounts_dep.sdelka_month_snapshot").toInt(), 4);
}

// A closed day: the register and the household list offer no write and say why; the month
// timesheets, their spreadsheets and the pay statement say since when it is closed, and its
// ledger is not offered a rebuild. The next month is untouched.
TEST_F(MonthCloseScreenTest, AClosedMonthIsReadOnlyOnScreenAndSaysSoInItsDocuments) {
    MonthCloseStore(*dm_).close(11, 2026);
    const QString note = "Месяц закрыт " + QDate::currentDate().toString("dd.MM.yyyy");

    for (const QDate& day : {QDate(2026, 11, 5), QDate(2026, 12, 1)}) {
        const bool closed = day.month() == 11;
        reg->DateT->setDate(day);
        QTest::keyClick(reg->DateT, Qt::Key_Return);
        EXPECT_EQ(reg->MonthClosedLabel->isVisible(), closed);
        EXPECT_EQ(reg->MonthClosedLabel->text(), closed ? "Месяц закрыт" : "");
        for (QWidget* w : std::initializer_list<QWidget*>{reg->Button1, reg->Button2, reg->Button3,
                                                          reg->Button6, reg->Button7})
            EXPECT_EQ(w->isEnabled(), !closed) << w->objectName().toStdString() << " " << closed;
        EXPECT_EQ(reg->Copy->isEnabled(), !closed);

        TForm25& household = screens->household;
        whenModal([&](QWidget*) {
            EXPECT_EQ(household.MonthClosedLabel->isVisible(), closed);
            for (QPushButton* b : {household.Button5, household.Button1})
                EXPECT_EQ(b->isEnabled(), !closed) << b->objectName().toStdString();
            household.reject();
        });
        household.open(day);

        TForm27& timesheet = screens->timesheet;
        timesheet.prepare(TimesheetMode::General, day);
        EXPECT_EQ(timesheet.ClosedLabel->text(), closed ? note : "");
        EXPECT_EQ(timesheet.Button3->isEnabled(), !closed);
        screens->shiftTimesheet.prepare(day);
        EXPECT_EQ(screens->shiftTimesheet.ClosedLabel->text(), closed ? note : "");
        EXPECT_EQ(screens->shiftTimesheet.Button1->isEnabled(), !closed);
        screens->payrollSummary.prepare(day);
        EXPECT_EQ(screens->payrollSummary.ClosedLabel->text(), closed ? note : "");

        SpreadsheetWriter writer;
        const ExportResult general =
            exportTimesheet(*openTimesheet(*db_, TimesheetMode::General, day.month(), day.year()),
                            writer, TimesheetMode::General, day.month(), day.year(), {});
        EXPECT_EQ(readSheet(general.savedPath).cell("C1").value_or(Cell{}).value,
                  closed ? note : "");
        const ExportResult payroll =
            exportPayrollSummary(*openPayrollSummary(*db_, day.month(), day.year()), writer,
                                 day.month(), day.year(), {});
        EXPECT_EQ(readSheet(payroll.savedPath).cell("B1").value_or(Cell{}).value,
                  closed ? note : "");

        const LoadedReport statement = screens->payStatement.load(1, day.month(), day.year());
        const QStringList heading = statement.pages().front().bands.front().texts();
        EXPECT_EQ(heading.contains(note), closed) << heading.join(" | ").toStdString();
        const ExportResult pay = exportPayStatement(statement, writer);
        EXPECT_EQ(readSheet(pay.savedPath).cell("F1").value_or(Cell{}).value, closed ? note : "");
    }
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
}

// Without the month close in the database the screen says what the administrator must run and
// offers nothing; the register writes as before.
TEST_F(MonthCloseScreenTest, WithoutItsTablesTheScreenSaysWhatToRun) {
    exec("drop function accounts_dep.sdelka_month_closed(integer, integer) cascade;"
         "drop table accounts_dep.sdelka_month_snapshot, accounts_dep.sdelka_month_close");
    TDataModule6 dm(*db_);
    MonthCloseScreen bare(dm);
    bare.prepare();
    EXPECT_TRUE(bare.NoticeLabel->isVisibleTo(&bare));
    EXPECT_EQ(bare.NoticeLabel->text(), monthCloseMissingText());
    EXPECT_EQ(bare.MonthsGrid->model()->rowCount(), 0);
    for (QPushButton* b : {bare.CloseButton, bare.ReopenButton, bare.ChangesButton})
        EXPECT_FALSE(b->isEnabled());
    TForm27 timesheet(dm);
    timesheet.prepare(TimesheetMode::General, QDate(2026, 11, 1));
    EXPECT_TRUE(timesheet.ClosedLabel->text().isEmpty());
    EXPECT_TRUE(timesheet.Button3->isEnabled());
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
}

} // namespace
