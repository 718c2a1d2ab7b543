#include "positions/month_close.h"
#include "positions/position_store.h"
#include "support/screen_helpers.h"
#include "support/screens_fixture.h"
#include "support/xlsx_reader.h"

#include <QInputDialog>
#include <QLineEdit>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// Ivanov's position of 60 pieces on the 2nd of March, then 40, accepted, and an entry of his
// household works; logged in with full access.
class JournalScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        seedCatalog();
        logIn();
        PositionValues p;
        p.workerId = 1;
        p.productId = 100;
        p.operationId = 1000;
        p.price = *Price::parse(u"2.5");
        p.pieces = Quantity::fromInt(60);
        p.day = QDate(2026, 3, 2);
        p.shift = 1;
        p.hours = 8;
        positionId = PositionStore(*dm_).insert(p);
        p.pieces = Quantity::fromInt(40);
        PositionStore(*dm_).update(positionId, p);
        PositionStore(*dm_).setMark(positionId, "ok");
    }
    QStringList column(DataGrid* grid, int c) {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, c).data().toString();
        return values;
    }
    int positionId = 0;
    MessageLog log;
};

// The journal of today, newest first; the worker and kind filters narrow it; a double click
// opens the record's row history; "Excel" writes what the grid shows.
TEST_F(JournalScreenTest, TheJournalFiltersOpensARowsHistoryAndWritesItsSpreadsheet) {
    JournalScreen& journal = screens->journal;
    journal.prepare(QDate::currentDate());
    // The catalog rows of the fixture came from another program, as postgres.
    EXPECT_EQ(journal.UserBox->findText("sys") >= 0 && journal.UserBox->findText("postgres") >= 0,
              true);
    journal.KindBox->setCurrentIndex(journal.KindBox->findData("smena"));
    journal.WorkerBox->setCurrentIndex(journal.WorkerBox->findText("Иванов И.И."));
    journal.ShowButton->click();
    EXPECT_EQ(column(journal.JournalGrid, 2),
              QStringList({"изменение", "изменение", "добавление"}));
    EXPECT_EQ(column(journal.JournalGrid, 4).mid(0, 2),
              QStringList({"Отметка: no → ok", "Кол-во: 60 → 40"}));
    EXPECT_TRUE(column(journal.JournalGrid, 5).front().startsWith("sys (полный доступ, "));
    journal.WorkerBox->setCurrentIndex(journal.WorkerBox->findText("Петров П.П."));
    journal.ShowButton->click();
    EXPECT_EQ(journal.JournalGrid->model()->rowCount(), 0);
    EXPECT_FALSE(journal.ExcelButton->isEnabled());

    journal.WorkerBox->setCurrentIndex(0);
    journal.ShowButton->click();
    journal.JournalGrid->setCurrentIndex(journal.JournalGrid->model()->index(1, 0));
    whenModal([&](QWidget* w) {
        EXPECT_EQ(w, &screens->rowHistory);
        EXPECT_EQ(screens->rowHistory.windowTitle(),
                  QString("История: Позиция № %1").arg(positionId));
        EXPECT_EQ(column(screens->rowHistory.HistoryGrid, 1),
                  QStringList({"добавление", "изменение", "изменение"}));
        screens->rowHistory.reject();
    });
    Q_EMIT journal.JournalGrid->doubleClicked(journal.JournalGrid->currentIndex());

    DesktopLog desktop;
    journal.ExcelButton->click();
    ASSERT_EQ(desktop.opened().size(), 1u);
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    const QString first =
        QDate::currentDate().addDays(1 - QDate::currentDate().day()).toString("dd.MM.yyyy");
    EXPECT_TRUE(exportedAs(desktop.opened().front(),
                           first == today ? "Журнал изменений " + today
                                          : "Журнал изменений " + first + "–" + today,
                           ".xlsx"))
        << desktop.opened().front().toStdString();
    const Sheet sheet = readSheet(desktop.opened().front());
    EXPECT_EQ(sheet.rowCount(), 2 + journal.JournalGrid->model()->rowCount());
    EXPECT_EQ(sheet.cell("E3")->value, column(journal.JournalGrid, 4).front());
    // Only where the file went.
    EXPECT_EQ(log.boxes().size(), 1u) << log.last().toStdString();
}

// In a month closed and opened again, a save asks the reason, keeps it with the change, and a
// cancelled question writes nothing; in a month never closed nothing is asked.
TEST_F(JournalScreenTest, AReopenedMonthsSaveAsksTheReasonAndTheJournalKeepsIt) {
    TForm24& entry = screens->householdEntry;
    entry.pickWorker = [] { return CatalogChoice{1, "Иванов И.И."}; };
    entry.pickGroup = [] { return CatalogChoice{50, "Мебель"}; };
    const auto add = [&](const QDate& day, const std::function<void(QInputDialog*)>& answer) {
        whenModal([&](QWidget*) {
            entry.Button3->click();
            entry.Button4->click();
            entry.Edit6->setText("4");
            if (answer)
                whenModal([&](QWidget* w) { answer(qobject_cast<QInputDialog*>(w)); });
            entry.Button1->click();
            if (entry.isVisible())
                entry.done(QDialog::Rejected);
        });
        entry.addEntry({day, false});
    };
    MonthCloseStore(*dm_).close(3, 2026);
    MonthCloseStore(*dm_).reopen(3, 2026, "поправка");
    const QString reasons = "select string_agg(reason, ',' order by id) from "
                            "accounts_dep.sdelka_journal where table_name = 'fatigue'";

    add(QDate(2026, 3, 3), [](QInputDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Причина изменения");
        dialog->reject();
    });
    EXPECT_EQ(scalar("select count(*) from accounts_dep.fatigue").toInt(), 0);
    add(QDate(2026, 3, 3), [](QInputDialog* dialog) {
        typeText(dialog->findChild<QLineEdit*>(), "забыли внести");
        dialog->accept();
    });
    add(QDate(2026, 4, 1), {});
    EXPECT_EQ(scalar(reasons).toString(), "забыли внести,");
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
}

// A finding of the month check chosen with a double click shows its position in the register:
// its day, its shift, its line.
TEST_F(JournalScreenTest, AFindingOfTheMonthCheckShowsItsPositionInTheRegister) {
    addPosition(5, 2, 3, "2026-03-09", "no");
    whenModal([&](QWidget*) {
        MonthCheckScreen& check = screens->monthCheck;
        check.ComboBox1->setCurrentIndex(2);
        check.CheckButton->click();
        QAbstractItemModel* rows = check.FindingsGrid->model();
        // Petrov's position not accepted, the first of his findings.
        for (int r = rows->rowCount() - 1; r >= 0; --r) {
            if (rows->index(r, 1).data().toString() == "Петров П.П.")
                check.FindingsGrid->setCurrentIndex(rows->index(r, 0));
        }
        Q_EMIT check.FindingsGrid->doubleClicked(check.FindingsGrid->currentIndex());
    });
    reg->CheckItem->trigger();
    EXPECT_EQ(reg->DateT->date(), QDate(2026, 3, 9));
    EXPECT_EQ(reg->CurrentShift, 3);
    EXPECT_EQ(dm_->shiftList(3).field("id").toInt(), 5);
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
}

// Without the journal in the database full access is told once at login, and the screens say
// what to run; the program works as before.
TEST_F(JournalScreenTest, WithoutTheJournalTheLoginSaysSoOnceAndTheScreensSayWhatToRun) {
    exec("drop function accounts_dep.sdelka_journal_row() cascade; drop function "
         "accounts_dep.sdelka_journal_event(text, text, text); drop table "
         "accounts_dep.sdelka_journal");
    TDataModule6 dm(*db_);
    TForm1 reg(dm);
    ProgramScreens bare(dm, reg);
    TForm23 login(dm, reg, BuildStamp{20241012, 74325});
    login.applyRole = [&](Role role) { bare.applyRole(role); };
    login.showRegister = [] {};
    login.endProgram = [] {};
    for (const char* code : {"pondike", "8046"}) {
        login.Edit1->setText(code);
        login.Button1->click();
    }
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.boxes().front().kind, MessageKind::Warning);
    EXPECT_EQ(log.last(), journalMissingText());
    bare.journal.prepare(QDate::currentDate());
    EXPECT_EQ(bare.journal.NoticeLabel->text(), journalMissingText());
    EXPECT_FALSE(bare.journal.ShowButton->isEnabled());
    bare.rowHistory.prepare("smena", positionId, "История");
    EXPECT_EQ(bare.rowHistory.NoticeLabel->text(), journalMissingText());
    EXPECT_NO_THROW(PositionStore(dm).setMark(positionId, "no"));
    EXPECT_EQ(log.boxes().size(), 1u) << log.last().toStdString();
}

} // namespace
