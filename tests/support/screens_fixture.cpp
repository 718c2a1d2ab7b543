/*
 * Builds the register, screens and login window on the per-test database, creating the database
 * before the program and destroying the program before the database.
 */
#include "support/screens_fixture.h"

namespace sdelka::test {

void ScreensTest::SetUp() {
    DbTest::SetUp();
    startProgram();
}

void ScreensTest::startProgram() {
    // The login window and screens refer to the register, so they go before it is replaced.
    login.reset();
    screens.reset();
    reg = std::make_unique<TForm1>(*dm_);
    screens = std::make_unique<ProgramScreens>(*dm_, *reg);
    login = std::make_unique<TForm23>(*dm_, *reg, BuildStamp{20241012, 74325});
    login->applyRole = [this](Role role) { screens->applyRole(role); };
    login->showRegister = [this] {
        reg->show();
        reg->activate();
    };
    login->endProgram = [] {};
}

void ScreensTest::TearDown() {
    login.reset();
    screens.reset();
    reg.reset();
    DbTest::TearDown();
}

void ScreensTest::logIn(const QString& code) {
    login->Edit1->setText(code);
    login->Button1->click();
}

} // namespace sdelka::test
