#pragma once

#include "core/build_stamp.h"
#include "core/roles.h"
#include "data/data_module.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace sdelka {

class TForm1;

// The login window: takes the code, derives the role, and runs the version check.
class TForm23 : public QDialog {
    Q_OBJECT
public:
    TForm23(TDataModule6& dm, TForm1& reg, BuildStamp build, QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton* Button1; // "Вход"
    QPushButton* Button2; // "Отмена"
    // Ends the program 5 seconds after a newer build was found.
    QTimer* Timer1;

    // What activation does: the version check, then the caption with this build's stamp.
    void onActivate();
    // Stops the program when a newer build has run on the database.
    void runVersionCheck();
    // What the register's timer runs: the version check, or, while an action is under way,
    // one version check right after it ends, so no check runs in the middle of an action.
    void runVersionCheckWhenIdle();
    void login();

    // How the program is ended and how the register is shown; tests replace them.
    std::function<void()> endProgram;
    std::function<void()> showRegister;
    // What else the role changes once it is known: the restrictions on the other screens.
    std::function<void(Role)> applyRole;

protected:
    void changeEvent(QEvent* event) override;

private:
    TDataModule6& dm_;
    TForm1& reg_;
    BuildStamp build_;
    bool checkWaiting_ = false;
};

// Leaves every event loop, also the ones of open dialogs, so the program ends.
void endProgramNow();

} // namespace sdelka
