// "Смена как вчера": a shift's crew entered from its last earlier day.
#include "positions/hours_ledger.h"
#include "positions/month_close.h"
#include "register/crew_dialog.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "support/screens_fixture.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

namespace {

const QDate Day(2026, 12, 8); // a Tuesday
const QDate Monday = Day.addDays(-1);

const QString Assembly = "Стол СТ-1; Сборка; Готовая продукция";
const QString Painting = "Стол СТ-1; КРАСКА порошковая; Заготовки";

class CrewDialogTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (3, 'Сидоров С.С.', "
             "'Подсобник')");
        dm_->setShiftParams(Day, "ta");
        dialog = std::make_unique<CrewDialog>(*dm_);
    }
    void TearDown() override {
        dialog.reset();
        DbTest::TearDown();
    }
    // A position of another day with its ledger hours; a share names its code as operation.
    void seed(int id, int worker, int shift, const QDate& day, int hours, int operation = 1000,
              int colour = 0, const QString& ok = "no") {
        const int product = operation == 7780 || operation == 7781 ? operation : 100;
        addPosition(id, worker, shift, day.toString(Qt::ISODate), ok, hours, product, operation);
        exec(QString("update accounts_dep.smena set color=%1 where id=%2").arg(colour).arg(id));
        HoursLedger(*dm_).updateDay(worker, shift, day);
    }
    // Monday's first shift as the foreman left it: two workers' positions, and what is never
    // offered again: a helper's and a painting operator's share and a hidden position.
    void seedMonday(int shift = 1, int firstId = 1) {
        seed(firstId, 1, shift, Monday, 6);
        seed(firstId + 1, 2, shift, Monday, 7, 1001, 5);
        seed(firstId + 2, 3, shift, Monday, 8);
        seed(firstId + 3, 3, shift, Monday, 4, 7779);
        seed(firstId + 4, 1, shift, Monday, 2, 7780);
        seed(firstId + 5, 2, shift, Monday, 3, 1000, 0, "ta");
    }
    void open(int shift, bool dayOff = false, const QDate& day = Day) {
        dm_->shiftList(shift).setParam("data", day);
        dm_->shiftList(shift).open();
        dialog->prepare({day, shift, dayOff, &dm_->shiftList(shift)});
        dialog->show();
    }
    QStringList offered() const {
        QStringList out;
        for (const CrewLine& line : dialog->lines())
            out << line.describe();
        return out;
    }
    // Ticks the line and types its pieces and rejects.
    void enter(int line, const QString& pieces, const QString& rejects = {}) {
        dialog->tick(line)->setChecked(true);
        typeText(dialog->pieces(line), pieces);
        typeText(dialog->rejects(line), rejects);
    }
    // The positions of the day (of one shift, or of all), oldest first.
    QStringList positionsOn(const QDate& day, int shift = 0) {
        return rows(QString("select w_id||'/'||o_id||'/'||cena||'/'||kol_vo||'/'||brak||'/'||"
                            "time||'/'||color||'/'||smena||'/'||ok from accounts_dep.smena "
                            "where data='%1' and (%2=0 or smena=%2) order by id")
                        .arg(day.toString(Qt::ISODate))
                        .arg(shift));
    }
    QString ledger(int worker, int shift, const QDate& day) {
        return scalar(QString("select coalesce(d%1::text, '') from accounts_dep.h_tabel where "
                              "w_id=%2 and smena=%3 and month=%4 and year=%5")
                          .arg(day.day())
                          .arg(worker)
                          .arg(shift)
                          .arg(day.month())
                          .arg(day.year()))
            .toString();
    }

    std::unique_ptr<CrewDialog> dialog;
};

} // namespace

TEST_F(CrewDialogTest, OffersTheShiftsLastEarlierDayWithoutSharesOrHiddenPositions) {
    seedMonday();
    seed(20, 3, 1, Day.addDays(-4), 8);                // Friday
    seed(21, 1, 1, Day.addDays(-3), 5, 7781);          // Saturday: a brigade helper's share
    seed(22, 2, 1, Day.addDays(-3), 5, 1000, 0, "ta"); // and a hidden position only
    seed(23, 3, 2, Monday, 5, 1001, 2);
    seed(24, 1, 3, Day, 8);            // the register's own day
    seed(25, 2, 1, Day.addDays(2), 8); // a later day

    struct Case {
        QDate day;
        int shift;
        QDate source; // invalid: no earlier day has positions in the shift
        QStringList lines;
    };
    const Case cases[] = {
        {Day,
         1,
         Monday,
         {"Иванов И.И., " + Assembly, "Петров П.П., " + Painting + ", цвет 5",
          "Сидоров С.С., " + Assembly}},
        // Saturday holds nothing to repeat: Friday's crew is offered.
        {Monday, 1, Day.addDays(-4), {"Сидоров С.С., " + Assembly}},
        {Day, 2, Monday, {"Сидоров С.С., " + Painting + ", цвет 2"}},
        {Day, 3, {}, {}},
        {Day.addDays(1), 3, Day, {"Иванов И.И., " + Assembly}},
        {Day.addDays(-4), 1, {}, {}},
    };
    for (const Case& c : cases) {
        const std::string name =
            c.day.toString("dd.MM").toStdString() + " shift " + std::to_string(c.shift);
        open(c.shift, false, c.day);
        EXPECT_EQ(dialog->sourceDay(), c.source) << name;
        EXPECT_EQ(offered(), c.lines) << name;
        ASSERT_EQ(dialog->Lines->rowCount(), c.lines.size()) << name;
        const QString label = dialog->SourceLabel->text();
        if (c.source.isValid()) {
            EXPECT_TRUE(label.contains(c.source.toString("dd.MM.yyyy"))) << label.toStdString();
            EXPECT_TRUE(dialog->SaveButton->isEnabled()) << name;
        } else {
            EXPECT_TRUE(label.contains("нет ни одного дня")) << label.toStdString();
            EXPECT_FALSE(dialog->SaveButton->isEnabled()) << name;
        }
        // Every line starts unticked with its boxes empty.
        for (int line = 0; line < dialog->Lines->rowCount(); ++line) {
            EXPECT_FALSE(dialog->tick(line)->isChecked()) << name;
            EXPECT_EQ(dialog->pieces(line)->text() + dialog->rejects(line)->text(), "") << name;
        }
    }
}

TEST_F(CrewDialogTest, WritesTheTickedLinesPricedForTheDayAndShiftWithTheirLedgerHours) {
    MessageLog log;
    // The assembly's base price is its lowest norm, 4.5; the painting's 7. A day off doubles it,
    // the third shift adds a fifth, overtime a half.
    struct Case {
        int shift;
        bool dayOff;
        const char* assemblyPrice;
        const char* paintingPrice;
    };
    const Case cases[] = {
        {1, false, "4.5", "7"}, {3, true, "10.8", "16.8"}, {4, false, "6.75", "10.5"}};
    int firstId = 1;
    for (const Case& c : cases) {
        seedMonday(c.shift, firstId);
        firstId += 10;
        open(c.shift, c.dayOff);
        ASSERT_EQ(dialog->lines().size(), 3u) << c.shift;
        EXPECT_EQ(dialog->Lines->item(0, 6)->text(), "6") << "hours shown";
        // The first two repeat; Sidorov's line, unticked, does not.
        enter(0, "12", "1");
        enter(1, "30");
        typeText(dialog->pieces(2), "5");
        dialog->SaveButton->click();
        EXPECT_TRUE(log.empty()) << log.last().toStdString();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        const QString shift = QString::number(c.shift);
        EXPECT_EQ(
            positionsOn(Day, c.shift),
            QStringList({"1/1000/" + QString(c.assemblyPrice) + "/12/1/6/0/" + shift + "/no",
                         "2/1001/" + QString(c.paintingPrice) + "/30/0/7/5/" + shift + "/no"}))
            << c.shift;
        EXPECT_EQ(ledger(1, c.shift, Day), "6");
        EXPECT_EQ(ledger(2, c.shift, Day), "7");
        EXPECT_EQ(ledger(3, c.shift, Day), "");
        // The register's list of the shift shows them.
        EXPECT_EQ(dm_->shiftList(c.shift).recordCount(), 2) << c.shift;
    }
    EXPECT_EQ(ledgerFaults(), QStringList{});
}

TEST_F(CrewDialogTest, ARefusedLineWritesNothingAndIsNamed) {
    MessageLog log;
    seedMonday();
    // Petrov's painting is entered on the day already.
    seed(30, 2, 1, Day, 7, 1001, 5);
    const QString ivanov = "Иванов И.И., " + Assembly;
    const QString petrov = "Петров П.П., " + Painting + ", цвет 5";
    const QString sidorov = "Сидоров С.С., " + Assembly;
    struct Case {
        const char* name;
        // the pieces and rejects typed into the three lines, each then ticked; null: unticked
        const char* typed[3][2];
        QStringList refused;
    };
    const Case cases[] = {
        {"duplicate",
         {{"10", ""}, {"5", ""}, {nullptr, nullptr}},
         {petrov + " — такая позиция уже заведена"}},
        {"no pieces",
         {{"", ""}, {nullptr, nullptr}, {"4", ""}},
         {ivanov + " — не введено количество"}},
        {"rejects above pieces",
         {{"3", "4"}, {nullptr, nullptr}, {"", "1"}},
         {ivanov + " — брак больше количества", sidorov + " — не введено количество"}},
    };
    const QStringList before = positionsOn(Day);
    for (const Case& c : cases) {
        open(1);
        for (int line = 0; line < 3; ++line) {
            if (c.typed[line][0])
                enter(line, c.typed[line][0], c.typed[line][1]);
        }
        log.clear();
        dialog->SaveButton->click();
        // A warning about a doubtful line may come first (answered Yes); then the refusal.
        QStringList errors;
        for (const Message& m : log.boxes()) {
            if (m.kind != MessageKind::WarningQuestion) {
                EXPECT_EQ(m.kind, MessageKind::Error) << c.name;
                errors << m.text;
            }
        }
        EXPECT_EQ(errors,
                  QStringList{"Ничего не записано. Не приняты строки:\n" + c.refused.join('\n')})
            << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_EQ(positionsOn(Day), before) << c.name;
        EXPECT_EQ(ledger(1, 1, Day), "") << c.name;
    }
    EXPECT_EQ(ledgerFaults(), QStringList{});

    // Nothing ticked: nothing to write, and it is said.
    open(1);
    typeText(dialog->pieces(0), "10");
    log.clear();
    dialog->SaveButton->click();
    EXPECT_EQ(log.last(), "Не отмечено ни одной строки.");
    EXPECT_EQ(positionsOn(Day), before);
}

// A line the month check would find doubtful is asked about first, "Нет" writing nothing: here
// Ivanov already worked his shift of the day.
TEST_F(CrewDialogTest, ADoubtfulLineIsAskedAboutBeforeAnythingIsWritten) {
    MessageLog log;
    seedMonday();
    seed(20, 1, 1, Day, 8, 1001, 3);
    open(1);
    enter(0, "10");
    log.answer({Answer::No});
    dialog->SaveButton->click();
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.boxes().front().kind, MessageKind::WarningQuestion);
    EXPECT_TRUE(log.last().contains(dialog->lines().front().describe() +
                                    " — За смену у работника будет 14 ч. при смене 8 ч."))
        << log.last().toStdString();
    EXPECT_EQ(positionsOn(Day).size(), 1);
    dialog->SaveButton->click(); // answered Yes
    EXPECT_EQ(positionsOn(Day).size(), 2);
}

TEST_F(CrewDialogTest, AClosedMonthRefusesTheWholeCrew) {
    MessageLog log;
    seedMonday();
    // Closed by another workstation while the dialog is open.
    open(1);
    MonthCloseStore(*dm_).close(Day.month(), Day.year());
    enter(0, "10");
    enter(1, "20");
    dialog->SaveButton->click();
    EXPECT_EQ(log.last(), "Месяц Декабрь 2026 закрыт: изменения запрещены.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(positionsOn(Day), QStringList{});
    EXPECT_EQ(scalar("select count(*) from accounts_dep.h_tabel where month=12 and d8 is not null")
                  .toInt(),
              0);
}

// The foreman keys the pieces down the column: Enter or Tab to the next line, Space ticks the
// line, Enter on the last line goes to "Записать", and Enter there writes.
TEST_F(CrewDialogTest, PiecesAreKeyedDownTheColumn) {
    MessageLog log;
    seedMonday();
    open(1);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 2000));
    const auto focused = [this] { return dialog->focusWidget(); };
    const auto press = [&](Qt::Key key) { QTest::keyClick(focused(), key); };
    EXPECT_EQ(focused(), dialog->pieces(0));
    typeText(focused(), "10");
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), dialog->pieces(1));
    press(Qt::Key_Tab); // Petrov does not repeat
    EXPECT_EQ(focused(), dialog->pieces(2));
    typeText(focused(), "7");
    press(Qt::Key_Space);
    press(Qt::Key_Enter);
    EXPECT_EQ(focused(), dialog->SaveButton);
    EXPECT_TRUE(dialog->tick(0)->isChecked());
    EXPECT_FALSE(dialog->tick(1)->isChecked());
    EXPECT_TRUE(dialog->tick(2)->isChecked());
    press(Qt::Key_Return);
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
    EXPECT_EQ(rows("select w_id||'/'||kol_vo from accounts_dep.smena where data='2026-12-08' "
                   "order by id"),
              QStringList({"1/10", "3/7"}));
}

namespace {

// The button on the register, with the program's screens.
class CrewButtonTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        seedCatalog();
        today = QDate::currentDate();
    }
    // A position of the day with its ledger hours.
    void seed(int id, int worker, int shift, const QDate& day) {
        addPosition(id, worker, shift, day.toString(Qt::ISODate), "no", 8);
        HoursLedger(*dm_).updateDay(worker, shift, day);
    }
    QDate today;
};

} // namespace

TEST_F(CrewButtonTest, OpensOnTheRegistersShiftAndTheListShowsTheCrewAfterwards) {
    MessageLog log;
    seed(1, 1, 2, today.addDays(-1));
    seed(2, 2, 1, today.addDays(-1));
    logIn();
    EXPECT_TRUE(reg->CrewButton->isEnabled());
    // Its Alt key is its own among the register's buttons.
    const QKeySequence alt = QKeySequence::mnemonic(reg->CrewButton->text());
    EXPECT_FALSE(alt.isEmpty());
    for (QPushButton* other : reg->findChildren<QPushButton*>()) {
        if (other == reg->CrewButton)
            continue;
        EXPECT_NE(QKeySequence::mnemonic(other->text()), alt) << other->objectName().toStdString();
    }
    reg->RadioButton2->click();
    whenModal([](QWidget* w) {
        auto* crew = static_cast<CrewDialog*>(w);
        EXPECT_EQ(crew->windowTitle(), "Смена как вчера");
        ASSERT_EQ(crew->lines().size(), 1u);
        crew->tick(0)->setChecked(true);
        typeText(crew->pieces(0), "9");
        crew->SaveButton->click();
    });
    reg->CrewButton->click();
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
    EXPECT_EQ(rows(QString("select w_id||'/'||smena||'/'||kol_vo from accounts_dep.smena where "
                           "data='%1'")
                       .arg(today.toString(Qt::ISODate))),
              QStringList{"1/2/9"});
    EXPECT_EQ(reg->CurrentShift, 2);
    EXPECT_EQ(reg->DBGrid2->model()->rowCount(), 1);
    EXPECT_EQ(ledgerFaults(), QStringList{});
}

TEST_F(CrewButtonTest, IsEnabledWhereAddingIsForEachRoleAndNotInAClosedMonth) {
    seed(1, 1, 1, today);
    struct Case {
        const char* code;
        bool closed;
        bool enabled;
    };
    // The closed month last: it stays closed.
    const Case cases[] = {
        {"8046", false, true},    {"pondike", false, true}, {"grufo", false, false},
        {"vilbur", false, false}, {"8046", true, false},
    };
    for (const Case& c : cases) {
        // A fresh program on the same database, as after a restart: restrictions are never
        // lifted.
        startProgram();
        if (c.closed)
            MonthCloseStore(*dm_).close(today.month(), today.year());
        logIn(c.code);
        EXPECT_EQ(reg->CrewButton->isEnabled(), c.enabled) << c.code << " " << c.closed;
        EXPECT_EQ(reg->CrewButton->isEnabled(), reg->Button1->isEnabled()) << c.code;
    }
}
