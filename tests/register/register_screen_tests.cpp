/*
 * Tests the register screen through its widgets against a seeded database. The fixture stores four
 * positions dated yesterday and one timesheet row, opens the screen and confirms yesterday's date.
 * After that, shift 1 lists two positions, shifts 2 and 4 one each, and shift 3 none. The tests
 * cover how the shift buttons switch the grid, when a date reloads the lists, how a double click
 * cycles the acceptance mark, how deletion asks before removing a position and updates the
 * timesheet, and which buttons are disabled.
 */
#include "register/register_screen.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

class RegisterTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        day = QDate::currentDate().addDays(-1);
        const QString d = day.toString(Qt::ISODate);
        addPosition(1, 1, 1, d, "да", 5);
        addPosition(2, 2, 1, d, "no", 3);
        addPosition(3, 1, 2, d, "ok", 4);
        addPosition(4, 2, 4, d, "no", 2);
        // Worker 1 gets a shift 1 row for this month with 5 in the column of the chosen day, so
        // the deletion test can check that the row is removed.
        exec(QString("insert into accounts_dep.h_tabel(w_id, month, year, smena, d%1) values "
                     "(1, %2, %3, 1, 5)")
                 .arg(day.day())
                 .arg(day.month())
                 .arg(day.year()));
        dm_->setShiftParams(QVariant(), "ta");
        reg = std::make_unique<TForm1>(*dm_);
        reg->LoginCode = "8046";
        reg->show();
        reg->activate();
        // Setting the date alone does not reload the lists, as the second test shows; the Return
        // key confirms it so the grid starts on yesterday.
        pickDay(day);
    }
    void TearDown() override {
        reg.reset();
        DbTest::TearDown();
    }
    void pickDay(const QDate& d) {
        reg->DateT->setDate(d);
        QTest::keyClick(reg->DateT, Qt::Key_Return);
    }
    // Each grid row becomes column 0 and column 10 joined by "|", for example "Иванов И.И.|да".
    QStringList shown() {
        QStringList out;
        auto* model = reg->DBGrid2->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data().toString() + "|" +
                       model->index(r, 10).data().toString();
        return out;
    }
    // The single click selects the row before the double click, so the double click acts on that
    // row.
    void doubleClickRow(int row) {
        const QRect cell = reg->DBGrid2->visualRect(reg->DBGrid2->model()->index(row, 0));
        QTest::mouseClick(reg->DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(reg->DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString mark(int id) {
        return scalar(QString("select ok from accounts_dep.smena where id=%1").arg(id)).toString();
    }
    std::unique_ptr<TForm1> reg;
    QDate day;
};

TEST_F(RegisterTest, ShiftButtonsShowEachListWithoutANewQuery) {
    EXPECT_EQ(shown(), QStringList({"Иванов И.И.|да", "Петров П.П.|no"}));
    const long long trips = db_->roundTrips();
    const std::pair<QRadioButton*, QStringList> cases[] = {
        {reg->RadioButton2, {"Иванов И.И.|ok"}},
        {reg->RadioButton3, {}},
        {reg->RadioButton4, {"Петров П.П.|no"}},
        {reg->RadioButton1, {"Иванов И.И.|да", "Петров П.П.|no"}},
    };
    // The counter follows the order of the cases; the fourth case brings it to 5, which the check
    // below maps back to shift 1.
    int shift = 2;
    for (const auto& [button, rows] : cases) {
        button->click();
        // Only the clicked button is bold with a green background.
        EXPECT_EQ(reg->CurrentShift, shift == 5 ? 1 : shift);
        EXPECT_EQ(shown(), rows) << shift;
        for (QRadioButton* b :
             {reg->RadioButton1, reg->RadioButton2, reg->RadioButton3, reg->RadioButton4}) {
            EXPECT_EQ(b->font().bold(), b == button);
            EXPECT_EQ(b->palette().color(QPalette::Window) == QColor(0, 128, 0), b == button);
        }
        ++shift;
    }
    // The round-trip count is unchanged, so all four shift lists were loaded before the buttons
    // were pressed.
    EXPECT_EQ(db_->roundTrips(), trips);
    // The hidden bonus column and the widths of the grid.
    EXPECT_TRUE(reg->DBGrid2->isColumnHidden(9));
    EXPECT_EQ(reg->DBGrid2->columnWidth(0), 250);
    EXPECT_EQ(reg->DBGrid2->model()->headerData(8, Qt::Horizontal).toString(), "Итого (р.)");
    // Money with two decimals.
    EXPECT_EQ(reg->DBGrid2->model()->index(0, 8).data().toString(), "22.50");
}

TEST_F(RegisterTest, ATypedDateReloadsOnlyWithEnterAndActivationShowsToday) {
    const QDate other = day.addDays(-10);
    // The date is only typed, so the shift 1 query keeps yesterday and still shows two rows.
    reg->DateT->setDate(other); // typed, not confirmed
    EXPECT_EQ(dm_->Smena1.param("data").toDate(), day);
    EXPECT_EQ(shown().size(), 2);
    QTest::keyClick(reg->DateT, Qt::Key_Enter);
    EXPECT_EQ(dm_->Smena1.param("data").toDate(), other);
    EXPECT_TRUE(shown().isEmpty());
    // The day-off box follows the confirmed date: it is checked on Saturday and Sunday (day of
    // week 6 or 7).
    EXPECT_EQ(reg->CBox1->isChecked(), other.dayOfWeek() >= 6);

    // After a dialog the register opened closes: today's date and all four lists anew.
    QDialog dialog(reg.get());
    // The handler accepts the dialog once it runs modally, so openModal returns and the register's
    // activation can be checked.
    whenModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    reg->openModal(dialog);
    EXPECT_EQ(reg->DateT->date(), QDate::currentDate());
    for (int shift = 1; shift <= 4; ++shift) {
        EXPECT_EQ(dm_->shiftList(shift).param("data").toDate(), QDate::currentDate());
        EXPECT_TRUE(dm_->shiftList(shift).isOpen());
    }
}

TEST_F(RegisterTest, ADateChosenInTheCalendarWithTheKeysReloads) {
    // Open the drop-down calendar, step a day back with the arrow key and take it with Enter.
    reg->DateT->setFocus();
    // F4 opens the drop-down calendar of the date edit.
    QTest::keyClick(reg->DateT, Qt::Key_F4);
    QCalendarWidget* calendar = reg->DateT->calendarWidget();
    auto* view = calendar->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Return);
    // The calendar's choice may reach the query only after events are processed, so the test polls
    // for up to 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dm_->Smena1.param("data").toDate() == day.addDays(-1); }, 2000));
    EXPECT_EQ(reg->DateT->date(), day.addDays(-1));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(RegisterTest, DayOffCheckBoxColours) {
    reg->CBox1->setChecked(true);
    EXPECT_TRUE(reg->CBox1->font().bold());
    EXPECT_EQ(reg->CBox1->palette().color(QPalette::Window), QColor(255, 0, 0));
    reg->CBox1->setChecked(false);
    EXPECT_FALSE(reg->CBox1->font().bold());
    EXPECT_NE(reg->CBox1->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST_F(RegisterTest, DoubleClickCyclesTheMarkAndColoursIt) {
    auto okColour = [&](int row) {
        return reg->DBGrid2->model()->index(row, 10).data(Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_EQ(okColour(0), QColor(0, 128, 0));
    EXPECT_EQ(okColour(1), QColor(255, 0, 0));
    EXPECT_TRUE(reg->DBGrid2->model()->index(0, 10).data(Qt::FontRole).value<QFont>().bold());
    // The first row starts at "да", so three double clicks give "no", "ok", "no"; each time the
    // current record stays at 1.
    const char* cycle[] = {"no", "ok", "no"};
    for (const char* expected : cycle) {
        doubleClickRow(0);
        EXPECT_EQ(mark(1), expected);
        EXPECT_EQ(dm_->Smena1.recNo(), 1);
        EXPECT_EQ(okColour(0), QString(expected) == "ok" ? QColor(0, 128, 0) : QColor(255, 0, 0));
    }
    // The second row stays where the user left it.
    doubleClickRow(1);
    EXPECT_EQ(mark(2), "ok");
    EXPECT_EQ(dm_->Smena1.recNo(), 2);
}

// (The analyst's grid, disabled by his login, is tested with the login.)
TEST_F(RegisterTest, TheForemanCannotAccept) {
    // The code is changed after the screen is shown; the double click then leaves the mark at
    // "да".
    reg->LoginCode = "pondike";
    doubleClickRow(0);
    EXPECT_EQ(mark(1), "да");
}

TEST_F(RegisterTest, DeletionAsksAndKeepsTheLedgerInStep) {
    MessageLog log;
    // The queued answer No leaves all four positions in place.
    log.answer({Answer::No});
    reg->Button3->click();
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.last(), "Удалить позицию из списка?");
    EXPECT_EQ(log.boxes()[0].caption, "Удаление");
    EXPECT_EQ(log.boxes()[0].kind, MessageKind::Question);
    EXPECT_EQ(scalar("select count(*) from accounts_dep.smena").toInt(), 4);

    // A date typed but never confirmed does not misdirect the ledger.
    reg->DateT->setDate(day.addDays(-3));
    log.answer({Answer::Yes});
    reg->Button3->click();
    EXPECT_EQ(scalar("select count(*) from accounts_dep.smena where id=1").toInt(), 0);
    EXPECT_EQ(shown(), QStringList{"Петров П.П.|no"});
    // Worker 1 has no position left in shift 1 that month: his row is gone.
    EXPECT_EQ(scalar("select count(*) from accounts_dep.h_tabel where w_id=1 and smena=1").toInt(),
              0);
    EXPECT_TRUE(log.boxes().size() == 2);
}

TEST_F(RegisterTest, EscapeClosesTheRegisterAndUnbuiltScreensAreDisabled) {
    // These buttons are visible but disabled; only the delete button is enabled.
    for (QPushButton* b :
         {reg->Button1, reg->CrewButton, reg->Button2, reg->Button5, reg->Button6, reg->Button7})
        EXPECT_TRUE(b->isVisible() && !b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(reg->Button3->isEnabled());
    // Escape hides the register.
    QTest::keyClick(reg.get(), Qt::Key_Escape);
    EXPECT_FALSE(reg->isVisible());
}
