/*
 * Tests the position editor (TForm11) against a live database: the fixture builds the pickers,
 * hours dialog and editors it needs, pins the shift parameters to one day and opens the four shift
 * lists. Each test prepares the editor with prepareAdd, prepareChange or prepareCopy and a
 * RegisterContext. It then fills fields directly or through pickers answered in whenModal
 * callbacks, and clicks Button1 to save. Results are read back as rows of accounts_dep.smena and
 * as day columns of the hours ledger accounts_dep.h_tabel. Some tests set the default locale, and
 * the last one restores it.
 */
#include "catalogs/operations_screens.h"
#include "catalogs/workers_screens.h"
#include "core/position_rules.h"
#include "positions/hours_ledger.h"
#include "register/position_editor.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "widgets/value_dialog.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// The 8th of the month, so the ledger's column for this day is d8, and the next two days are d9
// and d10.
const QDate Day(2026, 12, 8);

class PositionEditorTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) values (3, 'Сидоров С.С.', "
             "'Подсобник')");
        // Each dialog takes references to those built before it, so they must be created in this
        // order; the editor comes last because it uses the worker and operation pickers.
        workerEditor = std::make_unique<TForm2>(*dm_);
        hours = std::make_unique<TForm132>();
        workers = std::make_unique<TForm5>(*dm_, *workerEditor, *hours);
        norms = std::make_unique<TForm22>(*dm_);
        operationEditor = std::make_unique<TForm10>(*dm_);
        operations = std::make_unique<TForm4>(*dm_, *operationEditor, *norms, writer);
        editor = std::make_unique<TForm11>(*dm_, *workers, *operations);
        // Fixes the day the shift lists are read for, so positions saved on Day appear in them.
        dm_->setShiftParams(Day, "ta");
        // All four lists are opened because context() hands the editor the list of whichever shift
        // 1 to 4 a test asks for.
        for (int s = 1; s <= 4; ++s)
            dm_->shiftList(s).open();
    }
    void TearDown() override {
        // The editor goes first because it holds references to the worker and operation pickers.
        editor.reset();
        hours.reset();
        operations.reset();
        operationEditor.reset();
        norms.reset();
        workers.reset();
        workerEditor.reset();
        DbTest::TearDown();
    }
    // Shows the editor afresh, as the register does after preparing it.
    void activate() {
        // show() on a widget that is already visible does nothing, so hiding first makes the
        // editor run its showing steps again.
        editor->hide();
        editor->show();
    }
    // The shift's list goes with the context; after a save in shift 4 the first test finds the new
    // row in Smena4.
    RegisterContext context(int shift = 1, bool dayOff = false) {
        return {Day, shift, dayOff, &dm_->shiftList(shift)};
    }
    // Fills the editor as if the worker and the operation had been picked.
    void fill(int worker, const QString& name, int operation, const QString& description,
              const char* price, const QString& pieces, const QString& hoursText,
              const QString& colour = {}) {
        // The ids are set directly, as the pickers would set them; ProductId is always 100 here.
        editor->WorkerId = worker;
        editor->Edit1->setText(name);
        editor->OperationId = operation;
        editor->ProductId = 100;
        editor->Edit2->setText(description);
        // The price text must parse, since the result is dereferenced without a check.
        editor->Price = *Price::parse(QString(price));
        editor->Edit3->setText(pieces);
        editor->Edit6->setText(hoursText);
        // Enabled even for a non-painting operation, so a test can type a colour the save must
        // then ignore.
        editor->Edit5->setEnabled(true);
        editor->Edit5->setText(colour);
    }
    // One string per position, fields joined by '/'. For example "1/1000/4.5/10/1/5/0/1/no" is
    // worker 1, operation 1000, price 4.5, 10 pieces, 1 reject, 5 hours, colour 0, shift 1, mark
    // "no".
    QStringList positions() {
        return rows(
            "select w_id||'/'||o_id||'/'||cena||'/'||kol_vo||'/'||brak||'/'||time||'/'||color"
            "||'/'||smena||'/'||ok from accounts_dep.smena order by id");
    }
    // Reads the column d<day> of the worker's ledger row for that shift.
    QString ledger(int worker, int shift, int day) {
        return scalar(QString("select d%1 from accounts_dep.h_tabel where w_id=%2 and smena=%3")
                          .arg(day)
                          .arg(worker)
                          .arg(shift))
            .toString();
    }

    // Declared first, so it is destroyed last and outlives the operations picker that holds a
    // reference to it.
    SpreadsheetWriter writer;
    std::unique_ptr<TForm2> workerEditor;
    std::unique_ptr<TForm5> workers;
    std::unique_ptr<TForm22> norms;
    std::unique_ptr<TForm10> operationEditor;
    std::unique_ptr<TForm4> operations;
    std::unique_ptr<TForm132> hours;
    std::unique_ptr<TForm11> editor;
};

} // namespace

TEST_F(PositionEditorTest, PickersPriceTheOperationAndTheSaveWritesPositionAndLedger) {
    MessageLog log;
    // Shift 4 on a day off, so both price surcharges apply.
    editor->prepareAdd(context(4, true));
    whenModal([this](QWidget* w) {
        ASSERT_EQ(w, workers.get());
        // The search leaves Петров as the current row, so choosing fills in his name and id 2.
        typeText(workers->Edit1, "Пет");
        workers->Button2->click();
    });
    editor->Button3->click();
    EXPECT_EQ(editor->Edit1->text(), "Петров П.П.");
    EXPECT_EQ(editor->WorkerId, 2);
    whenModal([this](QWidget* w) {
        ASSERT_EQ(w, operations.get());
        // Operation 1001 is the painting, which is why the colour box becomes enabled.
        dm_->Oper.locate("id", 1001);
        operations->Button2->click();
    });
    editor->Button4->click();
    // Base 7, doubled on a day off, and half again in overtime.
    EXPECT_EQ(editor->Price, Price::fromInt(21));
    EXPECT_EQ(editor->Edit2->text(), "Стол СТ-1; КРАСКА порошковая; Заготовки");
    EXPECT_TRUE(editor->Edit5->isEnabled());
    editor->Edit3->clear();
    // The pieces box drops the non-digit, leaving "12".
    typeText(editor->Edit3, "12x");
    typeText(editor->Edit6, "7");
    // The sum is 12 pieces × 21 = 252.
    editor->recompute();
    EXPECT_EQ(editor->Edit3->text(), "12");
    // The sum as money, the base price with two to four decimals.
    EXPECT_EQ(editor->Edit9->text(), "252.00");
    EXPECT_EQ(editor->Edit8->text(), "7.00");

    editor->Button1->click();
    EXPECT_EQ(log.last(), "Все поля должны быть заполнены!"); // painting needs a colour
    typeText(editor->Edit5, "15");
    editor->Button1->click();
    // Colour 15 and shift 4 are stored, with the mark "no".
    EXPECT_EQ(positions(), QStringList{"2/1001/21/12/0/7/15/4/no"});
    EXPECT_EQ(ledger(2, 4, 8), "7");
    EXPECT_GT(editor->PositionId, 0);
    // Once saved, the position cannot be saved again, and helpers can now be ticked.
    EXPECT_FALSE(editor->Button1->isEnabled());
    EXPECT_TRUE(editor->CheckBox1->isEnabled());
    EXPECT_EQ(dm_->Smena4.recordCount(), 1);
}

TEST_F(PositionEditorTest, ChecksInOrderAndRefusesDuplicatesAndExcessRejects) {
    MessageLog log;
    editor->prepareAdd(context());
    // With every field empty, the first check reports the missing fields.
    editor->Button1->click();
    EXPECT_EQ(log.last(), "Все поля должны быть заполнены!");
    fill(1, "Иванов И.И.", 1000, "Стол СТ-1; Сборка; Готовая продукция", "4.5", "10", "5");
    // 11 rejects out of 10 pieces fails the next check, and nothing is written.
    editor->Edit4->setText("11");
    editor->Button1->click();
    EXPECT_EQ(log.last(), "Брак не может быть больше количества.");
    EXPECT_TRUE(positions().isEmpty());
    // A colour typed before a non-painting operation was chosen is not written.
    editor->Edit4->setText("1");
    editor->Edit5->setText("9");
    editor->Button1->click();
    EXPECT_EQ(positions(), QStringList{"1/1000/4.5/10/1/5/0/1/no"});

    // Painting positions differing only in colour are both taken, the second after a warning
    // that it may be the first entered twice; a third of the same colour is refused.
    const QString twice = "Та же работа в эту смену уже записана в цвете %1: возможно, это повтор.";
    // Each case gives the colour typed, the boxes expected and the rows there should be
    // afterwards.
    const std::tuple<const char*, QStringList, int> colours[] = {
        {"3", {}, 2},
        {"4", {QString(twice).arg(3)}, 3},
        {"3", {QString(twice).arg(4), "Позиция с такими параметрами уже заведена!"}, 3}};
    for (const auto& [colour, said, kept] : colours) {
        // Clears the editor for another position, so the previous save does not count as this one.
        editor->startNew();
        fill(1, "Иванов И.И.", 1001, "Стол СТ-1; КРАСКА порошковая; Заготовки", "7", "2", "1",
             colour);
        log.clear();
        editor->Button1->click();
        QStringList boxes;
        for (const Message& m : log.boxes())
            boxes << (m.kind == MessageKind::WarningQuestion ? m.text.section('\n', 1, 1) : m.text);
        EXPECT_EQ(boxes, said) << colour;
        EXPECT_EQ(positions().size(), kept) << colour;
    }
    // 5 hours from the first position plus 1 each from the two painting positions kept gives 7.
    EXPECT_EQ(ledger(1, 1, 8), "7");
}

TEST_F(PositionEditorTest, ChangeCopyAndAMoveToAnotherDayKeepTheLedgerInStep) {
    MessageLog log;
    addPosition(1, 1, 1, Day.toString(Qt::ISODate), "ok", 6);
    addPosition(2, 1, 1, Day.toString(Qt::ISODate), "no", 2, 100, 1001);
    // The positions were inserted directly, so the 8th's ledger is brought up to date before the
    // editor runs.
    HoursLedger(*dm_).updateDay(1, 1, Day);
    // The list is reread so it holds the inserted rows.
    dm_->Smena1.reopen();
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));

    // Saved unchanged: accepted, its own row is not a duplicate; the mark stays.
    editor->prepareChange(context(), PositionRow::current(dm_->Smena1));
    EXPECT_EQ(editor->Edit1->text(), "Иванов И.И.");
    EXPECT_EQ(editor->Edit3->text(), "10");
    // Operation 1000 is not a painting, so the colour box stays disabled.
    EXPECT_FALSE(editor->Edit5->isEnabled());
    editor->Button1->click();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scalar("select ok from accounts_dep.smena where id=1").toString(), "ok");

    // A copy saved unchanged is a duplicate; on another day it is a new position.
    dm_->Smena1.locate("id", 1);
    editor->prepareCopy(context(), PositionRow::current(dm_->Smena1));
    activate();
    editor->Button1->click();
    EXPECT_EQ(log.last(), "Позиция с такими параметрами уже заведена!");
    // The same copy moved to the next day is accepted, and its 6 hours go into d9.
    editor->DTimeP->setDate(Day.addDays(1));
    editor->Button1->click();
    EXPECT_EQ(scalar("select count(*) from accounts_dep.smena").toInt(), 3);
    EXPECT_EQ(ledger(1, 1, 9), "6");

    // Moving the first position to the 10th: the 8th keeps only the other position's hours.
    // The list moving on meanwhile (another row chosen, the list reread) changes nothing: the
    // save goes to the position the editor was opened on.
    dm_->Smena1.reopen();
    dm_->Smena1.locate("id", 1);
    editor->prepareChange(context(), PositionRow::current(dm_->Smena1));
    activate();
    // Between opening and saving, the list is reread and another row made current.
    dm_->Smena1.reopen();
    dm_->Smena1.locate("id", 2);
    editor->DTimeP->setDate(Day.addDays(2));
    editor->Button1->click();
    // After the move the 8th holds only position 2's 2 hours, and the 10th receives the moved 6.
    EXPECT_EQ(ledger(1, 1, 8), "2");
    EXPECT_EQ(ledger(1, 1, 10), "6");
    // Position 2, current at save time, stays on its day.
    EXPECT_EQ(scalar("select data from accounts_dep.smena where id=2").toDate(), Day);
}

TEST_F(PositionEditorTest, AFractionOfAPieceIsShownAndKeptExactlyUntilRetyped) {
    MessageLog log;
    // The Russian locale makes the boxes show a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    addPosition(1, 1, 1, Day.toString(Qt::ISODate), "no", 6);
    // The fraction and the four-decimal price are written past the editor, which itself keeps only
    // whole pieces.
    exec("update accounts_dep.smena set kol_vo = 2.5, cena = 0.1667 where id = 1");
    dm_->Smena1.reopen();
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));
    // The base price expected in Edit8 is the lowest norm price of operation 1000, formatted as
    // the editor shows it.
    const QString base = shownPrice(*Price::fromDatabase(
        scalar("select min(price) from accounts_dep.norm where o_id = 1000").toString()));

    // Changed without touching the box: the pieces stay as stored, the sum follows them.
    for (TForm11::Mode mode : {TForm11::Mode::Change, TForm11::Mode::Copy}) {
        if (mode == TForm11::Mode::Copy)
            editor->prepareCopy(context(), PositionRow::current(dm_->Smena1));
        else
            editor->prepareChange(context(), PositionRow::current(dm_->Smena1));
        activate();
        EXPECT_EQ(editor->Edit3->text(), "2,5");
        EXPECT_EQ(editor->Edit8->text(), base) << "the operation's base price";
        EXPECT_EQ(editor->Edit7->text(), "0,1667"); // the price as stored
        EXPECT_EQ(editor->Edit9->text(), "0,42");   // 2.5 × 0.1667 = 0.41675 in kopecks
        editor->recompute();                        // leaving the box changes nothing
        EXPECT_EQ(editor->Edit9->text(), "0,42");
        if (mode == TForm11::Mode::Copy)
            editor->DTimeP->setDate(Day.addDays(1));
        editor->Button1->click();
        EXPECT_TRUE(log.empty()) << log.last().toStdString();
    }
    EXPECT_EQ(rows("select kol_vo||'/'||cena from accounts_dep.smena order by id"),
              QStringList({"2.5/0.1667", "2.5/0.1667"}));

    // Retyped: the box takes digits only, and the whole number typed is saved.
    dm_->Smena1.reopen();
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));
    editor->prepareChange(context(), PositionRow::current(dm_->Smena1));
    activate();
    // Typing "3,5" over the selection loses the comma, so the box reads 35.
    editor->Edit3->selectAll();
    typeText(editor->Edit3, "3,5");
    EXPECT_EQ(editor->Edit3->text(), "35");
    editor->Button1->click();
    EXPECT_EQ(scalar("select kol_vo::text from accounts_dep.smena where id = 1").toString(), "35");
    // Puts back the C locale for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(PositionEditorTest, HelpersArePaidFromThePositionAndWrittenOnlyWhenSaved) {
    MessageLog log;
    // Saves a shift 2 position of 10 pieces, 2 rejects and 8 hours, then ticks the helpers box,
    // which needs a saved position.
    auto saveSample = [&] {
        editor->prepareAdd(context(2));
        activate();
        fill(1, "Иванов И.И.", 1000, "Стол СТ-1; Сборка; Готовая продукция", "5", "10", "8");
        editor->Edit4->setText("2");
        editor->Button1->click();
        editor->CheckBox1->setChecked(true);
    };
    // Adds the worker of that name as a helper with the hours given.
    auto addHelper = [&](const QString& name, const QString& hoursTyped) {
        // Choosing a worker in the picker opens the hours dialog, which the inner callback
        // answers.
        whenModal([this, name, hoursTyped](QWidget*) {
            dm_->Workers.locate("fio", name);
            whenModal([this, hoursTyped](QWidget* w) {
                EXPECT_EQ(w, hours.get());
                typeText(hours->Edit1, hoursTyped);
                hours->Button1->click();
            });
            workers->Button2->click();
            // If the choice was refused, the picker is still open and is dismissed.
            if (workers->isVisible())
                workers->reject();
        });
        editor->Button5->click();
    };
    saveSample();
    ASSERT_TRUE(editor->Button5->isEnabled());
    addHelper("Сидоров С.С.", "4");
    // The same worker is added a second time and becomes a second list entry.
    addHelper("Сидоров С.С.", "2");
    addHelper("Петров П.П.", ""); // no hours: refused, nothing listed
    EXPECT_EQ(log.last(), "Значение должно быть больше 0!");
    // Each helper entry is priced at 3.50 per hour: 4 hours come to 14, and 2 hours to 7.
    EXPECT_EQ(editor->HelperRate.toDatabase(), "3.50");
    ASSERT_EQ(editor->person.recordCount(), 2);
    EXPECT_DOUBLE_EQ(editor->person.value(0, "f_count").toDouble(), 14);
    // Writes each listed helper as a one-piece position of operation 7779 and empties person_temp.
    editor->Button6->click();
    EXPECT_EQ(rows("select w_id||'/'||o_id||'/'||cena||'/'||kol_vo||'/'||brak||'/'||time from "
                   "accounts_dep.smena where o_id=7779 order by time desc"),
              QStringList({"3/7779/14/1/0/4", "3/7779/7/1/0/2"}));
    EXPECT_EQ(scalar("select count(*) from accounts_dep.person_temp").toInt(), 0);
    // 4 + 2 helper hours go into Сидоров's ledger for shift 2 on the 8th.
    EXPECT_EQ(ledger(3, 2, 8), "6");
    EXPECT_FALSE(editor->isVisible());

    // Helpers listed but not saved: "Новый", "Выход", Esc and the close box all ask first;
    // No writes nothing and empties the scratch list, Yes writes the helper's position.
    struct Leaving {
        const char* way;
        std::function<void()> leave;
        Answer answer;
    };
    const Leaving ways[] = {
        {"Новый", [this] { editor->Button8->click(); }, Answer::No},
        {"Выход", [this] { editor->Button2->click(); }, Answer::No},
        {"Esc", [this] { QTest::keyClick(editor.get(), Qt::Key_Escape); }, Answer::Yes},
        {"close box", [this] { editor->close(); }, Answer::No},
    };
    for (const Leaving& w : ways) {
        // Without the delete, the sample position would be refused as a duplicate on the next
        // pass.
        exec("delete from accounts_dep.smena");
        saveSample();
        addHelper("Сидоров С.С.", "3");
        log.clear();
        log.answer({w.answer});
        w.leave();
        ASSERT_FALSE(log.empty()) << w.way;
        EXPECT_EQ(log.boxes().back().text, "Данные о подсобных рабочих не сохранены. Сохранить?")
            << w.way;
        EXPECT_EQ(log.boxes().back().kind, MessageKind::WarningQuestion) << w.way;
        // Only the "Yes" answer leaves a helper position written.
        EXPECT_EQ(scalar("select count(*) from accounts_dep.smena where o_id=7779").toInt(),
                  w.answer == Answer::Yes ? 1 : 0)
            << w.way;
        EXPECT_EQ(scalar("select count(*) from accounts_dep.person_temp").toInt(), 0) << w.way;
    }
}

TEST_F(PositionEditorTest, HelpersNeedHoursAndAnEmptyListJustCloses) {
    MessageLog log;
    editor->prepareAdd(context());
    fill(1, "Иванов И.И.", 1000, "Стол СТ-1; Сборка; Готовая продукция", "5", "10", "0");
    // The save accepts 0 hours.
    editor->Button1->click();
    EXPECT_TRUE(log.empty()); // hours 0 are accepted by the save
    // Ticking is refused, because helper pay needs hours, and the box unticks itself.
    editor->CheckBox1->setChecked(true);
    EXPECT_EQ(log.last(), "Время должно быть больше 0");
    EXPECT_FALSE(editor->CheckBox1->isChecked());
    EXPECT_FALSE(editor->Button5->isEnabled());
    editor->show();
    // With no helpers listed, saving only closes the editor, and the position stays the single
    // row.
    editor->saveHelpers();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(scalar("select count(*) from accounts_dep.smena").toInt(), 1);
}
