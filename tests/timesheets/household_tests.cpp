#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "timesheets/household_screens.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

namespace {

constexpr int Household = 7777;
constexpr int Average = 7778;

class HouseholdTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        exec("insert into cmn_classifier.item(id, id_level, s_code, s_caption, b_excluded) "
             "values (51, 2, '51', 'Окна', 0)");
        store = std::make_unique<HouseholdStore>(*dm_);
    }
    HouseholdEntry entry(int worker, int kind, int group, const QDate& day, int hours,
                         int night = 0) {
        return {
            {worker, kind, night, group}, day, hours, *Money::parse(QStringLiteral("100")), false};
    }
    // The household rows as "worker/kind/night/group/month.year: day=hours ...".
    QStringList householdRows() {
        QString days;
        for (int d = 1; d <= 31; ++d)
            days += QString("|| coalesce(' %1=' || d%1, '') ").arg(d);
        return rows(QString("select w_id||'/'||i_type||'/'||i_night||'/'||id_nom||'/'||month||'.'||"
                            "year||':' %1 from accounts_dep.h_tabel where smena = 0 order by "
                            "w_id, i_type, i_night, id_nom, year, month")
                        .arg(days));
    }
    std::unique_ptr<HouseholdStore> store;
};

// Every write of an entry keeps the household rows of the ledger in step with the entries, in
// the same transaction; a rebuild of the month from the entries gives the same rows.
TEST_F(HouseholdTest, TheLedgerDaysFollowEveryWriteOfAnEntry) {
    const QDate d3(2026, 3, 3), d4(2026, 3, 4);
    int first = 0, second = 0, other = 0;
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    };
    const std::vector<Step> steps = {
        {"a first entry creates its row",
         [&] { first = store->insert(entry(1, Household, 50, d3, 4)); },
         {"1/7777/0/50/3.2026: 3=4"}},
        {"a second entry with the same keys sums into the same day",
         [&] { second = store->insert(entry(1, Household, 50, d3, 3)); },
         {"1/7777/0/50/3.2026: 3=7"}},
        {"another group keeps a row of its own",
         [&] { other = store->insert(entry(1, Household, 51, d3, 2)); },
         {"1/7777/0/50/3.2026: 3=7", "1/7777/0/51/3.2026: 3=2"}},
        {"night work and the other kind keep rows of their own",
         [&] {
             store->insert(entry(1, Household, 50, d4, 5, 1));
             store->insert(entry(2, Average, 50, d4, 8));
         },
         {"1/7777/0/50/3.2026: 3=7", "1/7777/0/51/3.2026: 3=2", "1/7777/1/50/3.2026: 4=5",
          "2/7778/0/50/3.2026: 4=8"}},
        {"deleting one of two groups recomputes only its own row",
         [&] { store->remove(other); },
         {"1/7777/0/50/3.2026: 3=7", "1/7777/1/50/3.2026: 4=5", "2/7778/0/50/3.2026: 4=8"}},
        {"a change of worker moves the hours: the old day is recomputed, the new one written",
         [&] { store->update(second, entry(2, Household, 50, d3, 3)); },
         {"1/7777/0/50/3.2026: 3=4", "1/7777/1/50/3.2026: 4=5", "2/7777/0/50/3.2026: 3=3",
          "2/7778/0/50/3.2026: 4=8"}},
        {"a change of group and kind moves them too; a row left without a day goes",
         [&] { store->update(first, entry(1, Average, 51, d3, 6)); },
         {"1/7777/1/50/3.2026: 4=5", "1/7778/0/51/3.2026: 3=6", "2/7777/0/50/3.2026: 3=3",
          "2/7778/0/50/3.2026: 4=8"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(householdRows(), step.expected) << step.what;
    }
    // The piecework rows of the month are no business of the rebuild.
    addPosition(1, 1, 1, "2026-03-03", "no", 7);
    HoursLedger(*dm_).updateDay(1, 1, d3);
    const QStringList before = householdRows();
    for (int pass = 0; pass < 2; ++pass) {
        HoursLedger(*dm_).rebuildHouseholdMonth(3, 2026);
        EXPECT_EQ(householdRows(), before) << pass;
    }
    EXPECT_EQ(rows("select w_id||'/'||smena||':'||d3 from accounts_dep.h_tabel where smena > 0"),
              QStringList{"1/1:7"});
    EXPECT_EQ(ledgerFaults(), QStringList{});
}

// The hourly price of the month's average piecework: the worker's piecework earnings per hour,
// for a night entry a fifth more, on a day off twice; 0 without positions. December's positions
// end with the 31st.
TEST_F(HouseholdTest, AveragePiecePricesComeFromTheMonthsPositions) {
    // Worker 1: 9 good pieces at 2.5 in 8 hours on the 31st, and a position of January that
    // must not count; worker 2 has no positions at all.
    addPosition(1, 1, 1, "2026-12-31", "no", 8);
    addPosition(2, 1, 1, "2027-01-01", "no", 1);
    exec("update accounts_dep.smena set cena = 100 where id = 2");
    const QDate day(2026, 12, 7);
    const int plain = store->insert(entry(1, Average, 50, day, 8));
    const int night = store->insert(entry(1, Average, 50, day, 2, 1));
    HouseholdEntry dayOff = entry(1, Average, 51, day, 1);
    dayOff.dayOff = true;
    const int holiday = store->insert(dayOff);
    const int none = store->insert(entry(2, Average, 50, day, 8));
    const int household = store->insert(entry(1, Household, 50, day, 8));
    store->recomputeAveragePrices(12, 2026);
    const auto price = [this](int id) {
        return scalar(QString("select price::text from accounts_dep.fatigue where id = %1").arg(id))
            .toString();
    };
    EXPECT_EQ(price(plain), "2.81"); // 22.5 / 8 = 2.8125
    EXPECT_EQ(price(night), "3.38"); // 27 / 8 = 3.375
    EXPECT_EQ(price(holiday), "5.63");
    EXPECT_EQ(price(none), "0.00");
    EXPECT_EQ(price(household), "100.00");
}

// The day list and the entry dialog as the payroll office works them.
class HouseholdScreensTest : public HouseholdTest {
protected:
    // Money as the dialog shows it.
    static QString money(const char* amount) {
        return Money::parse(QString::fromLatin1(amount))->toString(QLocale());
    }
    void SetUp() override {
        HouseholdTest::SetUp();
        dialog = std::make_unique<TForm24>(*dm_);
        list = std::make_unique<TForm25>(*dm_, *dialog);
        dialog->pickWorker = [] { return CatalogChoice{1, QStringLiteral(" Иванов И.И. ")}; };
        dialog->pickGroup = [] { return CatalogChoice{50, QStringLiteral("Мебель")}; };
    }
    void TearDown() override {
        list.reset();
        dialog.reset();
        HouseholdTest::TearDown();
    }
    // Opens the list on the day and runs the steps while it is shown.
    void onList(const QDate& day, std::function<void()> steps) {
        whenModal([this, steps](QWidget*) {
            steps();
            list->reject();
        });
        list->open(day);
    }
    // Presses a button of the list that opens the dialog, and fills the dialog in.
    void inDialog(QPushButton* opener, std::function<void()> fill) {
        whenModal([this, fill](QWidget*) {
            fill();
            if (dialog->isVisible())
                dialog->reject();
        });
        opener->click();
    }
    QStringList entries() {
        return rows("select id_p||'/'||id_o||'/'||id_nom||'/'||d_date||'/'||cnt||'/'||price||'/'||"
                    "i_holiday||'/'||i_night from accounts_dep.fatigue order by id");
    }
    MessageLog log;
    std::unique_ptr<TForm24> dialog;
    std::unique_ptr<TForm25> list;
};

TEST_F(HouseholdScreensTest, EntriesAreAddedChangedAndDeletedWithTheirPricesAndMessages) {
    exec("update accounts_dep.norm set price = 100 where o_id = 7777");
    exec("update accounts_dep.norm set price = null where o_id = 7778");
    const QDate saturday(2026, 12, 5);
    onList(saturday, [&] {
        // Opening on a Saturday ticks "Выходной".
        EXPECT_TRUE(list->CBox1->isChecked());
        EXPECT_TRUE(list->CBox1->font().bold());

        inDialog(list->Button5, [&] {
            EXPECT_EQ(dialog->cb_type_work->currentData().toInt(), Household);
            EXPECT_EQ(dialog->Edit6->text(), "0");
            dialog->Button1->click(); // no worker, no group
            dialog->Button3->click();
            dialog->Button1->click(); // no group
            dialog->Button4->click();
            dialog->Button1->click(); // hours 0
            dialog->Edit6->setText("5");
            dialog->CBox1->setChecked(true);
            // The price and the sum that will be saved: 100 on a day off at night.
            EXPECT_EQ(dialog->DBEdit1->text(), money("240"));
            EXPECT_EQ(dialog->DBEdit2->text(), money("1200"));
            dialog->cb_type_work->setCurrentIndex(dialog->cb_type_work->findData(Average));
            dialog->Button1->click(); // a kind without a price
            dialog->cb_type_work->setCurrentIndex(dialog->cb_type_work->findData(Household));
            dialog->Button1->click();
        });
        QStringList texts;
        for (const Message& m : log.boxes())
            texts << m.text;
        EXPECT_EQ(texts,
                  (QStringList{"Все поля должны быть заполнены!", "Все поля должны быть заполнены!",
                               "Нужно завести количество!",
                               "У этой работы нет цены: её нужно завести в нормах."}));
        log.clear();
        // 100 on a day off at night: 240.
        EXPECT_EQ(entries(), QStringList{"1/7777/50/2026-12-05/5/240.00/1/1"});
        ASSERT_EQ(list->fatigue.recordCount(), 1);
        EXPECT_EQ(list->fatigue.field("fio").toString(), "Иванов И.И.");

        // A change keeps the night kind, the day and its day off, whatever the list's box says;
        // the price follows the kind's price again.
        list->CBox1->setChecked(false);
        exec("update accounts_dep.norm set price = 107 where o_id = 7777");
        dialog->pickWorker = [] { return CatalogChoice{2, QStringLiteral("Петров П.П.")}; };
        inDialog(list->Button6, [&] {
            EXPECT_EQ(dialog->Edit1->text(), "Иванов И.И.");
            EXPECT_EQ(dialog->Edit6->text(), "5");
            EXPECT_TRUE(dialog->CBox1->isChecked());
            EXPECT_FALSE(dialog->CBox1->isEnabled());
            dialog->Button3->click();
            dialog->Edit6->setText("6");
            EXPECT_EQ(dialog->DBEdit1->text(), money("256.8"));
            EXPECT_EQ(dialog->DBEdit2->text(), money("1540.8"));
            dialog->Button1->click();
        });
        EXPECT_EQ(entries(), QStringList{"2/7777/50/2026-12-05/6/256.80/1/1"});
        EXPECT_EQ(householdRows(), QStringList{"2/7777/1/50/12.2026: 5=6"});
        EXPECT_EQ(list->fatigue.field("fio").toString(), "Петров П.П.");

        // No deletes the question away; Yes deletes the entry and empties its day.
        log.answer({Answer::No, Answer::Yes});
        list->Button7->click();
        EXPECT_EQ(entries().size(), 1);
        list->Button7->click();
        EXPECT_EQ(log.boxes().size(), 2u);
        EXPECT_EQ(log.last(), "Удалить позицию из списка?");
        EXPECT_EQ(entries(), QStringList{});
        EXPECT_EQ(householdRows(), QStringList{});
        EXPECT_TRUE(list->fatigue.isEmpty());
    });
}

// "Выходной" follows the weekday of the list's date: when the list is opened on a day and when
// the user picks another date.
TEST_F(HouseholdScreensTest, TheDayOffBoxFollowsTheListsDate) {
    onList(QDate(2026, 12, 7), [&] {
        EXPECT_FALSE(list->CBox1->isChecked());
        for (const auto& [day, dayOff] : {std::pair{QDate(2026, 12, 6), true},
                                          {QDate(2026, 12, 8), false},
                                          {QDate(2026, 12, 12), true}}) {
            list->DTPcker1->setDate(day);
            EXPECT_EQ(list->CBox1->isChecked(), dayOff) << day.toString().toStdString();
            EXPECT_EQ(list->fatigue.param("d_date").toDate(), day);
        }
    });
    EXPECT_TRUE(list->CBox1->isChecked());
    onList(QDate(2026, 12, 7), [&] { EXPECT_FALSE(list->CBox1->isChecked()); });
    onList(QDate(2026, 12, 13), [&] { EXPECT_TRUE(list->CBox1->isChecked()); });
}

// A clerk enters household works on a Sunday and on the Friday before, and changes the Sunday
// entry without touching it: the Sunday's price is doubled, the Friday's is not, the dialog
// shows what is saved, and the unchanged entry keeps its price, sum and day-off mark.
TEST_F(HouseholdScreensTest, ASundayAndAFridayEntryArePricedByTheirOwnDay) {
    exec("update accounts_dep.norm set price = 120 where o_id = 7777");
    const auto addEight = [&](const QString& price, const QString& sum) {
        inDialog(list->Button5, [&, price, sum] {
            dialog->Button3->click();
            dialog->Button4->click();
            dialog->Edit6->setText("8");
            EXPECT_EQ(dialog->DBEdit1->text(), price);
            EXPECT_EQ(dialog->DBEdit2->text(), sum);
            dialog->Button1->click();
        });
    };
    onList(QDate(2026, 12, 13), [&] { addEight(money("240"), money("1920")); });
    onList(QDate(2026, 12, 11), [&] { addEight(money("120"), money("960")); });
    const QStringList entered = {"1/7777/50/2026-12-13/8/240.00/1/0",
                                 "1/7777/50/2026-12-11/8/120.00/0/0"};
    EXPECT_EQ(entries(), entered);
    // "Изменить" and "Записать" on the Sunday's entry, from a list whose box the user unticked.
    onList(QDate(2026, 12, 13), [&] {
        list->CBox1->setChecked(false);
        inDialog(list->Button6, [&] {
            EXPECT_EQ(dialog->DBEdit1->text(), money("240"));
            EXPECT_EQ(dialog->DBEdit2->text(), money("1920"));
            dialog->Button1->click();
        });
        EXPECT_EQ(list->fatigue.field("summ").toString(), "1920.00");
        EXPECT_EQ(list->fatigue.field("s_holiday").toString(), "+");
    });
    EXPECT_EQ(entries(), entered);
    EXPECT_TRUE(log.empty());
}

} // namespace

namespace {

// The day list worked with the keys alone, as the register is: Insert adds, F2 and Enter change,
// Delete asks; the dialog opens on its first field; Esc after something was chosen asks first;
// every column of the list is in view.
TEST_F(HouseholdScreensTest, TheListIsWorkedWithTheKeys) {
    MessageLog log;
    const QDate monday(2026, 12, 7);
    store->insert(entry(1, Household, 50, monday, 4));
    onList(monday, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        for (QPushButton* b : {list->Button5, list->Button6, list->Button7, list->Button1})
            EXPECT_TRUE(b->text().startsWith('&')) << b->text().toStdString();
        // "Ноч.", the last column, ends inside the grid.
        const int last = 7;
        EXPECT_LE(list->DBGrid1->columnViewportPosition(last) + list->DBGrid1->columnWidth(last),
                  list->DBGrid1->viewport()->width());

        // A key on the list, in the list's window as the user has it in front of him.
        const auto press = [&](int key) {
            list->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
            list->DBGrid1->setFocus();
            QTest::keyClick(list->DBGrid1, Qt::Key(key));
        };
        const auto opened = [&](int key) {
            TForm24::Mode mode = TForm24::Mode(-1);
            QWidget* focus = nullptr;
            whenModal([&](QWidget*) {
                mode = dialog->Tag;
                focus = dialog->focusWidget();
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            });
            press(key);
            EXPECT_EQ(focus, dialog->Button3) << key;
            return mode;
        };
        EXPECT_EQ(opened(Qt::Key_Insert), TForm24::Mode::Add);
        EXPECT_EQ(opened(Qt::Key_F2), TForm24::Mode::Change);
        EXPECT_EQ(opened(Qt::Key_Return), TForm24::Mode::Change);
        EXPECT_TRUE(log.empty()) << log.last().toStdString(); // nothing typed, nothing asked

        log.answer({Answer::No});
        press(Qt::Key_Delete);
        EXPECT_EQ(log.last(), "Удалить позицию из списка?");
        EXPECT_EQ(entries().size(), 1);
        log.clear();

        // A worker chosen, then Esc: asked, with "Нет" as the answer Enter gives; No stays.
        whenModal([&](QWidget*) {
            dialog->Button3->click();
            log.answer({Answer::No, Answer::Yes});
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible());
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
        });
        press(Qt::Key_Insert);
        ASSERT_EQ(log.boxes().size(), 2u);
        EXPECT_EQ(log.boxes()[0].text, "Введенные данные не записаны. Закрыть без записи?");
        EXPECT_TRUE(log.boxes()[0].defaultNo);
        EXPECT_EQ(entries().size(), 1);
    });
}

// "Расчитать ср.сд." says what it will rewrite and asks first; it then says how many entries
// it changed.
TEST_F(HouseholdScreensTest, TheMonthsAveragePricesAreRewrittenOnlyWhenAskedAndCounted) {
    MessageLog log;
    addPosition(1, 1, 1, "2026-12-01", "no", 8);
    const QDate day(2026, 12, 7);
    store->insert(entry(1, Average, 50, day, 8));
    store->insert(entry(2, Average, 50, day, 4));
    store->insert(entry(1, Household, 50, day, 4));
    const QString prices = "select string_agg(price::text, ',' order by id) from "
                           "accounts_dep.fatigue";
    const QString before = scalar(prices).toString();
    onList(day, [&] {
        log.answer({Answer::No});
        list->Button1->click();
        EXPECT_EQ(scalar(prices).toString(), before);
        log.answer({Answer::Yes});
        list->Button1->click();
    });
    EXPECT_EQ(scalar(prices).toString(), "2.81,0.00,100.00");
    ASSERT_EQ(log.boxes().size(), 3u);
    EXPECT_EQ(log.boxes()[0].text, "Пересчитать цены среднесдельных работ за Декабрь 2026? Цены "
                                   "всех записей среднесдельной за месяц будут заменены.");
    EXPECT_TRUE(log.boxes()[0].defaultNo);
    EXPECT_EQ(log.boxes()[2].text, "Цены за Декабрь 2026 пересчитаны: 2 записи.");
}

} // namespace
