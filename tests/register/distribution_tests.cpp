/*
 * Tests the screen that pays a painting operator or a brigade helper a share of one day's groups:
 * first the kopeck rounding rules alone, then the TForm33 dialog on a test database. Each fixture
 * test seeds positions with output(), opens the dialog, picks the operator and groups by answering
 * their modal lists from whenModal handlers, then reads the labels and the smena, h_tabel and
 * painting_temp tables. The operator's list lives in painting_temp scratch rows, which a close, a
 * save or a change of operator must leave empty. A save writes the position and its ledger hours
 * together, or neither.
 */
#include "catalogs/workers_screens.h"
#include "register/distribution_screens.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "widgets/value_dialog.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// Formats a plain number the way the dialog's hour fields show it: the user's locale, with no
// trailing zeros, so 30 gives "30" rather than "30.00".
QString number(double value) {
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

// An amount as the screen shows money: two decimals in the user's format.
QString money(const char* amount) {
    return Money::parse(QString::fromLatin1(amount))->toString(QLocale());
}

// Ties and near-ties of the kopeck roundings: each rounds once, half away from zero.
TEST(DistributionRules, RoundHalfAwayFromZeroOnTheExactFraction) {
    // One hourly rate: earnings divided by hours, rounded once to kopecks and compared in the
    // database's text form.
    struct Rate {
        const char* earnings;
        qint64 hours;
        const char* expected;
    };
    // Worked ties: 0.25/2 = 0.125 gives 0.13, 1.05/2 = 0.525 gives 0.53 and 0.23/2 = 0.115 gives
    // 0.12, so each exact half goes away from zero.
    const Rate rates[] = {
        {"100", 10, "10.00"}, {"0.25", 2, "0.13"}, {"0.75", 2, "0.38"}, {"1.05", 2, "0.53"},
        {"1.07", 2, "0.54"},  {"1", 3, "0.33"},    {"2", 3, "0.67"},    {"0.23", 2, "0.12"},
    };
    for (const Rate& r : rates)
        EXPECT_EQ(
            distribution::hourlyEarnings(*Money::parse(QString(r.earnings)), r.hours).toDatabase(),
            r.expected)
            << r.earnings << "/" << r.hours;

    // factor is in tenths, so 12 means 1.2 and 7 means 0.7; worked is the operator's hours and
    // scales the total.
    struct Case {
        const char* sum;
        const char* time;
        int factor;
        qint64 worked;
        const char* price;
        const char* total;
    };
    // Trace of the second case: 160/30 = 5.333… an hour, times 0.7 = 3.7333…, which shows as 3.73;
    // times 8 hours = 29.866…, which gives 29.87 and not 8 × 3.73 = 29.84, so the total is taken
    // from the unrounded price.
    const Case cases[] = {
        {"160", "30", 12, 8, "6.40", "51.20"},
        {"160", "30", 7, 8, "3.73", "29.87"},  // 3.7333.. and 29.8666..: the total is not 8 x 3.73
        {"0.25", "7", 7, 1, "0.03", "0.03"},   // 0.025 r. an hour -> 0.03
        {"0.15", "12", 12, 1, "0.02", "0.02"}, // 0.015 -> 0.02
        {"0.05", "12", 12, 3, "0.01", "0.02"}, // 0.005 -> 0.01, three hours 0.015 -> 0.02
        {"0.04", "12", 12, 1, "0.00", "0.00"}, // 0.004 -> 0.00
        {"160", "30", 12, 0, "6.40", "0.00"},
        {"160", "0", 12, 8, "0.00", "0.00"}, // no hours picked: nothing to share
    };
    for (const Case& c : cases) {
        // The sum is parsed as Money and the time as a two-decimal Fixed, so no binary double
        // enters the rounding.
        const auto share = distribution::operatorShare(
            *Money::parse(QString(c.sum)), *Fixed<2>::parse(QString(c.time)), c.factor, c.worked);
        EXPECT_EQ(share.price.toDatabase(), c.price) << c.sum << "/" << c.time << " x" << c.factor;
        EXPECT_EQ(share.total.toDatabase(), c.total) << c.sum << "/" << c.time << " x" << c.factor;
    }
}

// Fixture that holds the distribution dialog and the three screens it calls, all on the test
// database's data module.
class DistributionTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        // Adds a second painting type (3, liquid paint) with its operation 1002 and two more
        // workers. Sidorov's name carries trailing spaces, which the operator field must not show.
        exec("insert into accounts_dep.vid_oper(id, vid) values (3, 'КРАСКА жидкая');"
             "insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) values "
             "(1002, 3, 0, 100, 0);"
             "insert into accounts_dep.person(id, fio, s_staffpos_hl) values "
             "(3, 'Сидоров С.С.  ', 'Оператор'), (4, 'Козлов К.К.', 'Подсобный');");
        // Order matters: the workers list needs the editor and the hours screen, and the dialog
        // needs the workers list and the group chooser.
        editor = std::make_unique<TForm2>(*dm_);
        workers = std::make_unique<TForm5>(*dm_, *editor, hours);
        groups = std::make_unique<TForm134>(*dm_);
        form = std::make_unique<TForm33>(*dm_, *workers, *groups);
    }
    void TearDown() override {
        // Destroyed in reverse order of creation, so no screen outlives one it holds a reference
        // to.
        form.reset();
        groups.reset();
        workers.reset();
        editor.reset();
        DbTest::TearDown();
    }

    // A position of the day worth the money (one piece at that price).
    void output(int id, int worker, int operation, int hours, double money, int color = 0,
                int shift = 1, const QDate& date = Day) {
        // Each position has one piece and no rejects, so its cena is its whole worth and its time
        // is the hours a group adds up.
        exec(QString("insert into accounts_dep.smena(id, w_id, i_id, o_id, cena, kol_vo, brak, "
                     "data, smena, color, time, vvod, ok) values (%1, %2, 100, %3, %4, 1, 0, "
                     "'%5', %6, %7, %8, now(), 'no')")
                 .arg(id)
                 .arg(worker)
                 .arg(operation)
                 .arg(money)
                 .arg(date.toString(Qt::ISODate))
                 .arg(shift)
                 .arg(color)
                 .arg(hours));
    }
    // The two groups of the worked examples: 100 r. in 10 h and 60 r. in 20 h.
    void twoGroups() {
        // Worker 1's powder painting (type 2) is 100 r. in 10 h and worker 2's liquid painting
        // (type 3) is 60 r. in 20 h: 160 r. in 30 h together.
        output(1, 1, 1001, 10, 100);
        output(2, 2, 1002, 20, 60);
    }

    void open(DistributionKind kind) {
        // Every test works on Day and shift 1, so positions seeded on another day or shift must
        // stay out of the groups.
        form->prepare(kind, Day, 1);
        form->show();
    }
    void chooseOperator(int id) {
        // The handler is set before the click because the workers list runs modally and the click
        // returns only after the list closes.
        whenModal([this, id](QWidget* list) {
            EXPECT_TRUE(dm_->Workers.locate("id", id)) << id;
            static_cast<TForm5*>(list)->Button2->click();
        });
        form->Button3->click();
    }
    // Adds the group of that worker and operation type through the chooser.
    void addGroup(int worker, int type) {
        // The chooser's dataset uses 1-based record numbers here; the first row that matches both
        // the worker and the type is the one chosen.
        whenModal([this, worker, type](QWidget*) {
            DataSet& set = groups->painting;
            for (int r = 1; r <= set.recordCount(); ++r) {
                set.setRecNo(r);
                if (set.field("w_id").toInt() == worker && set.field("v_id").toInt() == type) {
                    groups->Button1->click();
                    return;
                }
            }
            // When no group matches, the chooser is rejected so the modal loop ends and the test
            // fails instead of hanging.
            ADD_FAILURE() << "no group " << worker << "/" << type;
            groups->reject();
        });
        form->Button5->click();
    }
    // What the chooser offers: worker, type, colour, earnings and hours of each group.
    QStringList offered() {
        QStringList out;
        whenModal([&](QWidget*) {
            DataSet& set = groups->painting;
            // Reads rows by 0-based index without moving the cursor; earnings are formatted in the
            // C locale so the expected strings do not depend on the machine.
            for (int r = 0; r < set.recordCount(); ++r)
                out << QStringList{set.value(r, "p_fio").toString(), set.value(r, "vid").toString(),
                                   set.value(r, "color").toString(),
                                   set.decimal<2>(r, "f_summ").toShortString(QLocale::c()),
                                   set.value(r, "t_time").toString()}
                           .join("|");
            EXPECT_EQ(groups->DBGrid2->model()->rowCount(), set.recordCount());
            // Closes the chooser without adding anything, so offered() leaves the operator's list
            // as it was.
            groups->Button2->click();
        });
        form->Button5->click();
        return out;
    }
    int scratchRows(const QString& where = "true") {
        return scalar("select count(*) from accounts_dep.painting_temp where " + where).toInt();
    }
    int positionsOf(int worker) {
        return scalar(QString("select count(*) from accounts_dep.smena where w_id=%1").arg(worker))
            .toInt();
    }

    // 5 March 2024, so that day's ledger hours are in column d5 of the March 2024 h_tabel row.
    static inline const QDate Day{2024, 3, 5};
    TForm132 hours;
    std::unique_ptr<TForm2> editor;
    std::unique_ptr<TForm5> workers;
    std::unique_ptr<TForm134> groups;
    std::unique_ptr<TForm33> form;
};

} // namespace

TEST_F(DistributionTest, WorkedExamplesPayTheOperatorAndWriteHisPosition) {
    twoGroups();
    struct Case {
        DistributionKind kind;
        int operatorId;
        const char* caption;
        int factorTenths;
        const char* price;
        const char* total;
        int code;
    };
    // Painting pays 1.2 of the hourly rate and the brigade helper 0.7; the operator's position
    // uses the share code as its product, operation and colour.
    const Case cases[] = {
        {DistributionKind::Painting, 3, "Оператор покраски", 12, "6.40", "51.20", 7780},
        {DistributionKind::Brigade, 4, "Подсобный рабочий", 7, "3.73", "29.87", 7781},
    };
    MessageLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        open(c.kind);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->ShareFactorTenths, c.factorTenths);
        chooseOperator(c.operatorId);
        addGroup(1, 2);
        addGroup(2, 3);
        EXPECT_EQ(form->painting_temp.recordCount(), 2);
        EXPECT_EQ(form->DBGrid1->model()->rowCount(), 2);
        // Both groups give 160 r. and 30 h; the hours field starts at 8, so painting gives 160/30
        // × 1.2 = 6.40 an hour and 51.20 in all.
        EXPECT_EQ(form->DBEdit1->text(), money("160"));
        EXPECT_EQ(form->DBEdit2->text(), number(30));
        EXPECT_EQ(form->Edit2->text(), "8");
        EXPECT_EQ(form->Label5->text(), money(c.price));
        EXPECT_EQ(form->Label7->text(), money(c.total));

        form->Button1->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        // The database returns numerics without trailing zeros, so the expected total goes through
        // a double: "51.20" becomes "51.2".
        EXPECT_EQ(rows(QString("select i_id, o_id, color, cena, kol_vo, brak, time, ok, smena, "
                               "data, prize, vvod::date = current_date from accounts_dep.smena "
                               "where w_id=%1")
                           .arg(c.operatorId)),
                  QStringList{QString("%1|%1|%1|%2|1|0|8|no|1|2024-03-05|0|true")
                                  .arg(c.code)
                                  .arg(QString::number(QString(c.total).toDouble()))});
        EXPECT_EQ(scalar(QString("select d5 from accounts_dep.h_tabel where w_id=%1 and "
                                 "smena=1 and month=3 and year=2024")
                             .arg(c.operatorId))
                      .toInt(),
                  8);
        EXPECT_EQ(scratchRows(), 0);
    }
    EXPECT_TRUE(log.empty()) << log.last().toStdString();
}

TEST_F(DistributionTest, PaintingOffersPaintingTypesAndBrigadeEveryGroupWithHours) {
    // Groups are keyed by worker, operation type and colour, and only positions with hours count:
    // rows 2 and 3 join as 60 r. in 6 h, and row 4 is apart as colour 5.
    output(1, 1, 1000, 5, 50);
    output(2, 1, 1001, 4, 40, 3);
    output(3, 1, 1001, 2, 20, 3); // the same group as the one before
    output(4, 1, 1001, 1, 7, 5);  // another colour, another group
    output(5, 2, 1002, 3, 30);
    output(6, 2, 1000, 0, 99);                        // no hours: never a group
    output(7, 2, 1002, 3, 30, 0, 2);                  // another shift
    output(8, 2, 1002, 3, 30, 0, 1, Day.addDays(-1)); // another day
    const QStringList painting = {"Иванов И.И.|КРАСКА порошковая|3|60|6",
                                  "Иванов И.И.|КРАСКА порошковая|5|7|1",
                                  "Петров П.П.|КРАСКА жидкая|0|30|3"};
    const QStringList brigade = {"Иванов И.И.|Сборка|0|50|5", painting[0], painting[1],
                                 painting[2]};
    const std::pair<DistributionKind, QStringList> cases[] = {
        {DistributionKind::Painting, painting},
        {DistributionKind::Brigade, brigade},
        {DistributionKind::Painting, painting},
    };
    // Painting comes again after brigade, so a chooser filled for brigade must not carry its
    // assembly group into painting.
    for (const auto& [kind, expected] : cases) {
        open(kind);
        chooseOperator(3);
        EXPECT_EQ(offered(), expected) << int(kind);
        EXPECT_EQ(form->painting_temp.recordCount(), 0);
        form->reject();
    }
}

TEST_F(DistributionTest, ChoosingTheOperatorStartsHisListEmpty) {
    twoGroups();
    open(DistributionKind::Painting);
    // Adding and removing groups both need an operator first.
    EXPECT_FALSE(form->Button5->isEnabled());
    EXPECT_FALSE(form->Button7->isEnabled());
    chooseOperator(3);
    // The trailing spaces stored in the name are trimmed off.
    EXPECT_EQ(form->Edit1->text(), "Сидоров С.С.");
    EXPECT_EQ(form->OperatorId, 3);
    EXPECT_TRUE(form->Button5->isEnabled() && form->Button7->isEnabled());
    addGroup(1, 2);
    EXPECT_EQ(form->painting_temp.recordCount(), 1);

    // Leaving the workers list without a choice changes nothing.
    whenModal([](QWidget* list) { static_cast<TForm5*>(list)->Button4->click(); });
    form->Button3->click();
    EXPECT_EQ(form->OperatorId, 3);
    EXPECT_EQ(form->painting_temp.recordCount(), 1);

    // Choosing the same operator again still empties his list and removes his scratch rows.
    chooseOperator(3);
    EXPECT_EQ(form->painting_temp.recordCount(), 0);
    EXPECT_TRUE(form->DBEdit1->text().isEmpty());
    EXPECT_EQ(scratchRows(), 0);

    // Another operator: the first one's rows do not stay behind.
    addGroup(2, 3);
    chooseOperator(4);
    EXPECT_EQ(form->Edit1->text(), "Козлов К.К.");
    EXPECT_EQ(scratchRows(), 0);
    addGroup(2, 3);
    EXPECT_EQ(scratchRows("id_p=4"), 1);
    // The same group again would pay his share of it twice: refused.
    MessageLog log;
    const QString share = form->DBEdit1->text();
    // Worker 2's type-3 group is in the list already; adding it again is refused and leaves the
    // share as it was.
    addGroup(2, 3);
    EXPECT_EQ(log.last(), "Эта группа уже есть в списке оператора.");
    EXPECT_EQ(scratchRows("id_p=4"), 1);
    EXPECT_EQ(form->DBEdit1->text(), share);
    addGroup(1, 2);
    EXPECT_EQ(scratchRows("id_p=4"), 2);
}

TEST_F(DistributionTest, EveryWayOfClosingRemovesTheScratchRowsAndTheNextOpeningStartsBare) {
    twoGroups();
    // Each way of closing is run on a fresh opening, and the checks before choosing show that the
    // previous close left nothing open or filled.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Выход", [this] { form->Button2->click(); }},
        {"Escape", [this] { QTest::keyClick(form.get(), Qt::Key_Escape); }},
        {"window close", [this] { form->close(); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        open(DistributionKind::Brigade);
        EXPECT_TRUE(form->Edit1->text().isEmpty());
        EXPECT_EQ(form->OperatorId, 0);
        // The scratch dataset is opened only once an operator is chosen.
        EXPECT_FALSE(form->painting_temp.isOpen());
        EXPECT_TRUE(form->DBEdit1->text().isEmpty());
        chooseOperator(3);
        addGroup(1, 2);
        ASSERT_EQ(scratchRows(), 1);
        close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(scratchRows(), 0);
        EXPECT_EQ(positionsOf(3), 0);
    }
}

TEST_F(DistributionTest, TheTotalFollowsTheHoursIntoTheSavedPosition) {
    twoGroups();
    MessageLog log;
    open(DistributionKind::Painting);
    chooseOperator(3);
    addGroup(1, 2);
    addGroup(2, 3);
    ASSERT_EQ(form->Label7->text(), money("51.20"));

    form->Edit2->selectAll();
    // Keys that are not digits are dropped. With 5 hours the price stays 6.40, and the total is
    // 160/30 × 1.2 × 5 = 32.
    typeText(form->Edit2, "5ч,");
    EXPECT_EQ(form->Edit2->text(), "5");
    EXPECT_EQ(form->Label5->text(), money("6.40"));
    EXPECT_EQ(form->Label7->text(), money("32"));

    // No hours: nothing is written and the dialog stays.
    form->Edit2->selectAll();
    QTest::keyClick(form->Edit2, Qt::Key_Backspace);
    // With empty hours the save is refused by the check that every field is filled.
    form->Button1->click();
    EXPECT_EQ(log.last(), "Все поля должны быть заполнены!");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(positionsOf(3), 0);

    typeText(form->Edit2, "12");
    EXPECT_EQ(form->Label7->text(), money("76.80"));
    form->Button1->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(rows("select cena, time from accounts_dep.smena where w_id=3"),
              QStringList{"76.8|12"});
    EXPECT_EQ(scalar("select d5 from accounts_dep.h_tabel where w_id=3 and smena=1").toInt(), 12);
}

TEST_F(DistributionTest, SaveWithoutAnOperatorOrWithoutGroupsWritesNothing) {
    twoGroups();
    MessageLog log;
    open(DistributionKind::Painting);
    // With no operator the save stops at one error and the dialog stays open.
    form->Button1->click();
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.last(), "Не выбран работник!");
    EXPECT_EQ(log.boxes()[0].kind, MessageKind::Error);
    EXPECT_TRUE(form->isVisible());

    chooseOperator(3);
    // An operator with no groups is accepted, yet no position and no ledger row is written: the
    // smena count stays at the two seeded rows.
    form->Button1->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(scalar("select count(*) from accounts_dep.smena").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from accounts_dep.h_tabel").toInt(), 0);
}

TEST_F(DistributionTest, RemovingAGroupAsksAndTheShareFollowsTheGroupsLeft) {
    twoGroups();
    MessageLog log;
    open(DistributionKind::Painting);
    chooseOperator(3);
    addGroup(1, 2);
    addGroup(2, 3);
    ASSERT_TRUE(form->painting_temp.locate("w_fio", "Петров П.П."));
    // Answering No to the removal question keeps both groups.
    log.answer({Answer::No});
    form->Button7->click();
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.boxes()[0].text, "Удалить позицию из списка?");
    EXPECT_EQ(log.boxes()[0].caption, "Удаление");
    EXPECT_EQ(log.boxes()[0].kind, MessageKind::Question);
    EXPECT_EQ(scratchRows(), 2);

    ASSERT_TRUE(form->painting_temp.locate("w_fio", "Петров П.П."));
    // With no answer queued the removal goes ahead. Left with 100 r. in 10 h, the price is 10 ×
    // 1.2 = 12 and 8 hours give 96.
    form->Button7->click();
    EXPECT_EQ(rows("select id_w from accounts_dep.painting_temp"), QStringList{"1"});
    EXPECT_EQ(form->DBEdit1->text(), money("100"));
    EXPECT_EQ(form->DBEdit2->text(), number(10));
    EXPECT_EQ(form->Label5->text(), money("12"));
    EXPECT_EQ(form->Label7->text(), money("96"));
}

TEST_F(DistributionTest, RefusedWritesLeaveTheDatabaseAsItWas) {
    twoGroups();
    MessageLog log;
    open(DistributionKind::Painting);
    chooseOperator(3);

    // A scratch row the database refuses: said so, and the list shows what it holds.
    exec("alter table accounts_dep.painting_temp add constraint short check (f_time < 15)");
    // Petrov's group has 20 hours and breaks the new check, so the insert is refused; the list
    // reopens and shows the rows the table really holds, here none.
    addGroup(2, 3);
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.last(), "Невозможно сохранить данные в БД!");
    EXPECT_EQ(log.boxes()[0].caption, "Ошибка");
    EXPECT_TRUE(form->painting_temp.isOpen());
    EXPECT_EQ(form->painting_temp.recordCount(), 0);
    addGroup(1, 2);
    EXPECT_EQ(form->painting_temp.recordCount(), 1);
    EXPECT_EQ(form->Label7->text(), money("96"));

    // The ledger refuses the day: neither the position nor the end of the list stands.
    exec("create function accounts_dep.refuse() returns trigger language plpgsql as "
         "$$begin raise exception 'ledger closed'; end$$;"
         "create trigger refuse before insert on accounts_dep.h_tabel for each row execute "
         "function accounts_dep.refuse()");
    // The trigger raises on the ledger insert. The exception text reaches the message, the
    // position is not written, and the scratch row stays, so both writes fail together.
    form->Button1->click();
    EXPECT_TRUE(log.last().contains("ledger closed")) << log.last().toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(positionsOf(3), 0);
    EXPECT_EQ(scratchRows("id_p=3"), 1);

    exec("drop trigger refuse on accounts_dep.h_tabel");
    // With the trigger gone the same save succeeds: 96 r. for 8 h is written, and the scratch rows
    // are cleared.
    form->Button1->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(rows("select cena, time from accounts_dep.smena where w_id=3"), QStringList{"96|8"});
    EXPECT_EQ(scratchRows(), 0);
}
