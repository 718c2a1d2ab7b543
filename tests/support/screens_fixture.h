#pragma once

#include "app/login_window.h"
#include "app/program_screens.h"
#include "support/db_fixture.h"

#include <memory>

namespace sdelka::test {

// The whole program on a test database: the register and every other screen, created once as
// the program creates them, and logged in through the login window with a role's code.
class ScreensTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in with the code: the role's restrictions on every screen, then the register shown
    // (not modally) and activated on today.
    void logIn(const QString& code = QStringLiteral("8046"));
    // A fresh program on the same database, as after a restart.
    void startProgram();

    std::unique_ptr<TForm1> reg;
    std::unique_ptr<ProgramScreens> screens;
    std::unique_ptr<TForm23> login;
};

} // namespace sdelka::test
