// The register and the position editor as a foreman works them all day: with the keys.
#include "support/screen_helpers.h"
#include "support/screens_fixture.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

namespace {

class KeyboardTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        seedCatalog();
        today = QDate::currentDate().toString(Qt::ISODate);
    }
    // What has the focus in the window the user works in: the modal dialog on top, else the
    // register. (The test platform activates a window only when asked.)
    QWidget* focused() const {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            window = reg.get();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000));
        }
        return window->focusWidget() ? window->focusWidget() : window;
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(focused(), Qt::Key(key), modifiers);
    }
    void type(const QString& text) const { typeText(focused(), text); }
    // The editor that a key of the register opens: its mode, then it is closed with Escape.
    TForm11::Mode openedBy(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        TForm11::Mode mode = TForm11::Mode::None;
        whenModal([&mode, this](QWidget* w) {
            mode = static_cast<TForm11*>(w)->Tag;
            press(Qt::Key_Escape);
        });
        reg->DBGrid2->setFocus();
        press(key, modifiers);
        return mode;
    }
    QString today;
};

// Three positions keyed in without the mouse: Insert opens the editor, Space opens the worker
// and operation lists, where typing finds the row and Enter chooses it; Tab walks the fields,
// Enter writes and then starts the next position.
TEST_F(KeyboardTest, ThreePositionsKeyedInWithTheKeyboardOnly) {
    MessageLog log;
    logIn();
    const auto chooseIn = [this](const QString& search, const QString& field,
                                 const QString& wanted) {
        whenModal([=, this](QWidget* list) {
            type(search);
            // Down moves through what the search left until the wanted row is current.
            auto* grid = list->findChild<DataGrid*>(QStringLiteral("DBGrid1"));
            for (int i = 0; i < 10 && grid->dataSet()->field(field).toString() != wanted; ++i)
                press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
    };
    // Each a position of its own: the same worker, operation and day may not be entered twice.
    struct Keyed {
        const char* search;
        const char* worker;
        const char* operation;
        const char* pieces;
        const char* colour; // the painting's colour, typed after the hours
    };
    const Keyed positions[] = {{"Пет", "Петров П.П.", "Сборка", "10", nullptr},
                               {"Ив", "Иванов И.И.", "Сборка", "12", nullptr},
                               {"Пет", "Петров П.П.", "КРАСКА порошковая", "14", "5"}};
    whenModal([&](QWidget* w) {
        auto* editor = static_cast<TForm11*>(w);
        for (const Keyed& p : positions) {
            EXPECT_EQ(focused(), editor->Button3) << p.pieces;
            chooseIn(p.search, "fio", p.worker);
            press(Qt::Key_Space);
            press(Qt::Key_Tab);
            chooseIn("Стол", "vid", p.operation);
            press(Qt::Key_Space);
            press(Qt::Key_Tab);
            type(p.pieces);
            press(Qt::Key_Tab);
            type("4"); // Petrov's two positions fill his shift of 8 hours
            if (p.colour) {
                press(Qt::Key_Tab);
                type(p.colour);
            }
            press(Qt::Key_Return);
            EXPECT_TRUE(log.empty()) << log.last().toStdString();
            EXPECT_EQ(focused(), editor->Button8) << p.pieces;
            press(Qt::Key_Return);
        }
        press(Qt::Key_Escape);
    });
    reg->DBGrid2->setFocus();
    press(Qt::Key_Insert);
    EXPECT_EQ(rows("select w_id||'/'||o_id||'/'||kol_vo||'/'||time||'/'||color||'/'||smena from "
                   "accounts_dep.smena order by id"),
              (QStringList{"2/1000/10/4/0/1", "1/1000/12/4/0/1", "2/1001/14/4/5/1"}));
    EXPECT_EQ(ledgerFaults(), QStringList{});
}

// Insert adds, F2 and Enter change, Ctrl+Insert copies, Delete asks with "Нет" as the default
// answer. On a share of a helper the change and copy cannot be used; under the foreman's code
// changing never can.
TEST_F(KeyboardTest, TheRegistersKeysAndWhatTheCurrentRowAllows) {
    addPosition(1, 1, 1, today, "no", 8);
    addPosition(2, 2, 1, today, "no", 2, 7779, 7779);
    MessageLog log;
    logIn();
    ASSERT_EQ(dm_->Smena1.recordCount(), 2);
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));
    EXPECT_EQ(openedBy(Qt::Key_Insert), TForm11::Mode::Add);
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));
    EXPECT_EQ(openedBy(Qt::Key_F2), TForm11::Mode::Change);
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));
    EXPECT_EQ(openedBy(Qt::Key_Return), TForm11::Mode::Change);
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));
    EXPECT_EQ(openedBy(Qt::Key_Insert, Qt::ControlModifier), TForm11::Mode::Copy);
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));
    EXPECT_TRUE(reg->Button2->isEnabled());
    EXPECT_TRUE(reg->Copy->isEnabled());

    log.answer({Answer::No});
    reg->DBGrid2->setFocus();
    press(Qt::Key_Delete);
    ASSERT_EQ(log.boxes().size(), 1u);
    EXPECT_EQ(log.last(), "Удалить позицию из списка?");
    EXPECT_TRUE(log.boxes().back().defaultNo);
    EXPECT_EQ(scalar("select count(*) from accounts_dep.smena").toInt(), 2);

    // The helper's share: nothing to change or copy, and the keys open nothing.
    ASSERT_TRUE(dm_->Smena1.locate("id", 2));
    EXPECT_FALSE(reg->Button2->isEnabled());
    EXPECT_FALSE(reg->Copy->isEnabled());
    EXPECT_EQ(openedBy(Qt::Key_F2), TForm11::Mode::None);
    EXPECT_EQ(openedBy(Qt::Key_Insert, Qt::ControlModifier), TForm11::Mode::None);
    // The waits for an editor that never opened are over.
    EXPECT_EQ(abandonPendingModals(), 2);
    ASSERT_TRUE(dm_->Smena1.locate("id", 1));
    EXPECT_TRUE(reg->Button2->isEnabled());

    // The foreman may not change positions, whichever row is current.
    reg->hide();
    logIn(ForemanCode);
    for (int id : {1, 2, 1}) {
        ASSERT_TRUE(dm_->Smena1.locate("id", id));
        EXPECT_FALSE(reg->Button2->isEnabled()) << id;
    }
}

// The analyst's grid takes no double click: his code leaves every mark as it is, where the
// same gesture under full access accepts the position.
TEST_F(KeyboardTest, TheAnalystsGridDoesNotAcceptPositions) {
    addPosition(1, 1, 1, today, "no", 8);
    // Full access first: a login never lifts the restrictions of the one before.
    const std::pair<QString, QString> cases[] = {{QStringLiteral("8046"), QStringLiteral("ok")},
                                                 {QStringLiteral("vilbur"), QStringLiteral("no")}};
    for (const auto& [code, mark] : cases) {
        exec("update accounts_dep.smena set ok = 'no' where id = 1");
        reg->hide();
        logIn(code);
        const QRect cell = reg->DBGrid2->visualRect(reg->DBGrid2->model()->index(0, 0));
        ASSERT_TRUE(cell.isValid()) << code.toStdString();
        QTest::mouseClick(reg->DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(reg->DBGrid2->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(scalar("select ok from accounts_dep.smena where id = 1").toString(), mark)
            << code.toStdString();
    }
}

// The editor shows the shift and the day off the position is saved into, as the register
// handed them over.
TEST_F(KeyboardTest, TheEditorShowsTheShiftAndDayOffItSavesInto) {
    TForm11& editor = screens->positionEditor;
    const std::tuple<int, bool, const char*> cases[] = {
        {2, false, "Смена №2"}, {4, true, "Переработка"}, {1, true, "Смена №1"}};
    for (const auto& [shift, dayOff, shown] : cases) {
        editor.prepareAdd({QDate::currentDate(), shift, dayOff, &dm_->shiftList(shift)});
        EXPECT_EQ(editor.ShiftLabel->text(), shown);
        EXPECT_EQ(editor.DayOffLabel->isVisibleTo(&editor), dayOff) << shift;
    }
}

} // namespace
