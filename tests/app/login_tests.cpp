/*
 * Tests the login screen (TForm23) with a register (TForm1) over a database fixture. The login
 * screen's endProgram and showRegister callbacks are replaced with counters, so each test can
 * check what a typed code led to. typeAndEnter types a code and clicks Button1. The tests cover
 * which codes are accepted, which controls each role disables across all screens, the shift and
 * mark set at login, and cancelling.
 */
#include "app/login_window.h"
#include "app/program_screens.h"
#include "register/register_screen.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"
#include "widgets/restriction.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

class LoginTest : public DbTest {
protected:
    // The register is built first because the login screen's constructor is given it.
    void SetUp() override {
        DbTest::SetUp();
        reg = std::make_unique<TForm1>(*dm_);
        login = std::make_unique<TForm23>(*dm_, *reg, BuildStamp{20241012, 74325});
        login->endProgram = [this] { ++ended; };
        login->showRegister = [this] { ++registerShown; };
    }
    // Objects are destroyed in reverse order of creation: the login screen goes before the
    // register it was built from, and both go before the database fixture.
    void TearDown() override {
        login.reset();
        reg.reset();
        DbTest::TearDown();
    }
    void typeAndEnter(const QString& code) {
        // The field is cleared first so the code is not appended to text left from an earlier
        // case.
        login->Edit1->clear();
        QTest::keyClicks(login->Edit1, code);
        login->Button1->click();
    }
    // The names of the register's controls that are disabled, in a fixed order.
    QStringList disabledOnRegister() {
        QStringList out;
        for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5", "Button6",
                                 "Button7", "Button8", "RadioButton1", "RadioButton2",
                                 "RadioButton3", "RadioButton4", "CBox1", "DBGrid2", "DateT"}) {
            if (!control<QWidget>(reg.get(), name)->isEnabled())
                out << name;
        }
        // Menus are checked through their menuAction, which is what the register's restrictions
        // switch off.
        for (QMenu* menu : {reg->N2, reg->N11, reg->N7}) {
            if (!menu->menuAction()->isEnabled())
                out << menu->objectName();
        }
        return out;
    }

    std::unique_ptr<TForm1> reg;
    std::unique_ptr<TForm23> login;
    int ended = 0;
    int registerShown = 0;
};

TEST_F(LoginTest, CodesAreTrimmedAndMatchedWithLetterCase) {
    MessageLog log;
    // Codes are trimmed before matching, but nothing else is ignored. For example, "  grufo" is
    // stored as "grufo" and "8046 " as "8046", while "8046x" fails. "VILBUR" fails even though
    // "vilbur" is a valid code in the role test.
    const std::pair<const char*, bool> cases[] = {
        {"", false},       {"8046x", false}, {"VILBUR", false},
        {"  grufo", true}, {"8046 ", true},  {"53617280", true},
    };
    for (const auto& [code, accepted] : cases) {
        log.clear();
        // The counter is reset for each case, so it counts only the code just typed.
        registerShown = 0;
        typeAndEnter(QString::fromUtf8(code));
        EXPECT_EQ(registerShown, accepted ? 1 : 0) << "'" << code << "'";
        if (!accepted) {
            EXPECT_EQ(log.last(), "Введены неверные данные.");
            EXPECT_EQ(log.boxes().at(0).caption, "Ошибка");
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(reg->LoginCode, QString::fromUtf8(code).trimmed());
        }
    }
    EXPECT_EQ(login->Edit1->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(login->Button1->isDefault());

    // After a wrong code the next one typed replaces it, with no key to clear it first.
    login->show();
    log.clear();
    registerShown = 0;
    login->Edit1->clear();
    QTest::keyClicks(login->Edit1, "1234");
    // Return only submits the form because Button1 is the default button, as checked above.
    QTest::keyClick(login->Edit1, Qt::Key_Return);
    EXPECT_EQ(log.last(), "Введены неверные данные.");
    // Edit1 is not cleared here. The register must still receive exactly "8046", so the wrong code
    // must not remain in front of it.
    QTest::keyClicks(login->Edit1, "8046");
    QTest::keyClick(login->Edit1, Qt::Key_Return);
    EXPECT_EQ(registerShown, 1);
    EXPECT_EQ(reg->LoginCode, "8046");
}

// Every control of the register and of the other screens that the role forbids, as
// "screen.control", each checked to be out of use: a widget disabled, a menu's own action off.
QStringList restrictedControls(TForm1& reg, ProgramScreens& screens) {
    QStringList out;
    QList<QWidget*> all = screens.all();
    all.prepend(&reg);
    for (QWidget* screen : all) {
        for (QObject* control : screen->findChildren<QObject*>()) {
            // Only controls carrying the RestrictedMark property are collected. Unmarked controls
            // are ignored even when they are disabled.
            if (!control->property(RestrictedMark).toBool())
                continue;
            const QString name = screen->objectName() + "." + control->objectName();
            out << name;
            bool enabled = false;
            // QMenu is tried before QWidget because a QMenu is also a QWidget, and the menu has to
            // be judged by its action.
            if (auto* menu = qobject_cast<QMenu*>(control))
                enabled = menu->menuAction()->isEnabled();
            else if (auto* widget = qobject_cast<QWidget*>(control))
                enabled = widget->isEnabled();
            else if (auto* action = qobject_cast<QAction*>(control))
                enabled = action->isEnabled();
            EXPECT_FALSE(enabled) << name.toStdString();
        }
    }
    out.removeDuplicates();
    out.sort();
    return out;
}

TEST_F(LoginTest, EachRoleDisablesItsControlsOnEveryScreen) {
    // Two roles share this list: "pondike" gets exactly these controls, and "grufo" gets them plus
    // three more.
    const QString foreman = "TForm1.Button2 TForm1.Button3 TForm1.N11 TForm1.N2 "
                            "TForm1.PayStatementItem TForm18.Button1 TForm18.Button2 "
                            "TForm18.Button4 TForm18.Button6";
    const std::pair<const char*, QString> cases[] = {
        {"8046", ""},
        {"vilbur", "TForm1.Button1 TForm1.Button2 TForm1.Button3 TForm1.Button8 TForm1.CBox1 "
                   "TForm1.CrewButton TForm1.DBGrid2 TForm1.DateT TForm1.N11 TForm1.N2 "
                   "TForm1.PayStatementItem "
                   "TForm1.RadioButton1 TForm1.RadioButton2 TForm1.RadioButton3 "
                   "TForm1.RadioButton4"},
        {"pondike", foreman},
        {"grufo", foreman + " TForm1.Button1 TForm1.CrewButton TForm18.RadioGroup1"},
    };
    for (const auto& [code, restricted] : cases) {
        // Restrictions are never lifted, so each role gets a fresh program.
        login.reset();
        reg = std::make_unique<TForm1>(*dm_);
        ProgramScreens screens(*dm_, *reg);
        login = std::make_unique<TForm23>(*dm_, *reg, BuildStamp{20241012, 74325});
        login->showRegister = [] {};
        login->endProgram = [] {};
        // Controls on screens other than the register are disabled only through this callback.
        login->applyRole = [&screens](Role role) { screens.applyRole(role); };
        EXPECT_EQ(restrictedControls(*reg, screens), QStringList{}) << code << " before login";
        typeAndEnter(QString::fromUtf8(code));
        // Splitting and sorting makes the expected list comparable with restrictedControls, which
        // also sorts. The empty string for "8046" gives an empty list.
        QStringList expected = restricted.split(' ', Qt::SkipEmptyParts);
        expected.sort();
        EXPECT_EQ(restrictedControls(*reg, screens), expected) << code;
        // The kind boxes of the summary reports go with their group.
        for (const char* kind : {"RadioAll", "RadioBlanks", "RadioFinished"})
            EXPECT_EQ(control<QWidget>(&screens.summaryReports, kind)
                          ->isEnabledTo(&screens.summaryReports),
                      QString(code) != "grufo")
                << code << " " << kind;
        // Only "grufo" fixes the summary kind at Finished; every other role leaves it at All.
        EXPECT_EQ(screens.summaryReports.kind(),
                  QString(code) == "grufo" ? OutputKind::Finished : OutputKind::All)
            << code;
    }
}

TEST_F(LoginTest, LoginSetsShiftAndHiddenMarkThenEndsWhenTheRegisterCloses) {
    // The shift starts at 3 so the test can show that login resets it to 1.
    reg->CurrentShift = 3;
    typeAndEnter("8046");
    EXPECT_EQ(reg->CurrentShift, 1);
    // Logging in sets the OK parameter to "ta" on the lists of all four shifts.
    for (int shift = 1; shift <= 4; ++shift)
        EXPECT_EQ(dm_->shiftList(shift).param("OK").toString(), "ta");
    EXPECT_EQ(registerShown, 1);
    // The showRegister callback returns at once, as if the register had closed, so endProgram runs
    // within the same click.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(login->isVisible());
}

TEST_F(LoginTest, CancelEndsTheProgram) {
    // Cancelling with Button2 ends the program without ever showing the register.
    login->Button2->click();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(registerShown, 0);
}
