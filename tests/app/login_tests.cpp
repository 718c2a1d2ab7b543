#include "app/login_window.h"
#include "app/program_screens.h"
#include "register/register_screen.h"
#include "support/db_fixture.h"
#include "support/screen_helpers.h"

#include <QTest>

using namespace sdelka;
using namespace sdelka::test;

class LoginTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        reg = std::make_unique<TForm1>(*dm_);
        login = std::make_unique<TForm23>(*dm_, *reg, BuildStamp{20241012, 74325});
        login->endProgram = [this] { ++ended; };
        login->showRegister = [this] { ++registerShown; };
    }
    void TearDown() override {
        login.reset();
        reg.reset();
        DbTest::TearDown();
    }
    void typeAndEnter(const QString& code) {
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
    const std::pair<const char*, bool> cases[] = {
        {"", false},       {"8046x", false}, {"VILBUR", false},
        {"  grufo", true}, {"8046 ", true},  {"53617280", true},
    };
    for (const auto& [code, accepted] : cases) {
        log.clear();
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
    QTest::keyClick(login->Edit1, Qt::Key_Return);
    EXPECT_EQ(log.last(), "Введены неверные данные.");
    QTest::keyClicks(login->Edit1, "8046");
    QTest::keyClick(login->Edit1, Qt::Key_Return);
    EXPECT_EQ(registerShown, 1);
    EXPECT_EQ(reg->LoginCode, "8046");
}

// Every named control of the register and of the other screens that cannot be used, as
// "screen.control".
QStringList disabledControls(TForm1& reg, ProgramScreens& screens) {
    QStringList out;
    QList<QWidget*> all = screens.all();
    all.prepend(&reg);
    for (QWidget* screen : all) {
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") &&
                !w->isEnabledTo(screen) && w->window() == screen)
                out << screen->objectName() + "." + w->objectName();
        }
        for (QAction* a : screen->findChildren<QAction*>()) {
            if (!a->objectName().isEmpty() && !a->isEnabled())
                out << screen->objectName() + "." + a->objectName();
        }
    }
    out.removeDuplicates();
    out.sort();
    return out;
}

TEST_F(LoginTest, EachRoleDisablesItsControlsOnEveryScreen) {
    // A menu counts by its own action ("N2_action").
    const QString foreman =
        "TForm1.Button2 TForm1.Button3 TForm1.N11_action TForm1.N2_action "
        "TForm1.PayStatementItem TForm18.Button1 TForm18.Button2 TForm18.Button4 TForm18.Button6";
    const std::pair<const char*, QString> cases[] = {
        {"8046", ""},
        {"vilbur", "TForm1.Button1 TForm1.Button2 TForm1.Button3 TForm1.Button8 TForm1.CBox1 "
                   "TForm1.DBGrid2 TForm1.DateT TForm1.N11_action TForm1.N2_action "
                   "TForm1.PayStatementItem TForm1.RadioButton1 TForm1.RadioButton2 "
                   "TForm1.RadioButton3 TForm1.RadioButton4"},
        {"pondike", foreman},
        {"grufo", foreman + " TForm1.Button1 TForm18.RadioAll TForm18.RadioBlanks "
                            "TForm18.RadioFinished TForm18.RadioGroup1"},
    };
    for (const auto& [code, disabled] : cases) {
        // Restrictions are never lifted, so each role gets a fresh program.
        login.reset();
        reg = std::make_unique<TForm1>(*dm_);
        ProgramScreens screens(*dm_, *reg);
        login = std::make_unique<TForm23>(*dm_, *reg, BuildStamp{20241012, 74325});
        login->showRegister = [] {};
        login->endProgram = [] {};
        login->applyRole = [&screens](Role role) { screens.applyRole(role); };
        // Controls whose screens are still to come are disabled already; count the role's.
        const QStringList before = disabledControls(*reg, screens);
        typeAndEnter(QString::fromUtf8(code));
        QStringList added;
        for (const QString& name : disabledControls(*reg, screens))
            if (!before.contains(name))
                added << name;
        QStringList expected = disabled.split(' ', Qt::SkipEmptyParts);
        for (const QString& name : before)
            expected.removeAll(name);
        expected.sort();
        EXPECT_EQ(added, expected) << code;
        EXPECT_EQ(screens.summaryReports.kind(),
                  QString(code) == "grufo" ? OutputKind::Finished : OutputKind::All)
            << code;
    }
}

TEST_F(LoginTest, LoginSetsShiftAndHiddenMarkThenEndsWhenTheRegisterCloses) {
    reg->CurrentShift = 3;
    typeAndEnter("8046");
    EXPECT_EQ(reg->CurrentShift, 1);
    for (int shift = 1; shift <= 4; ++shift)
        EXPECT_EQ(dm_->shiftList(shift).param("OK").toString(), "ta");
    EXPECT_EQ(registerShown, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(login->isVisible());
}

TEST_F(LoginTest, CancelEndsTheProgram) {
    login->Button2->click();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(registerShown, 0);
}
