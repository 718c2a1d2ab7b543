/*
 * Starts the program in one of two ways, chosen by the first command-line argument. A command
 * (--version, --help, db, export) runs without a window and returns its exit code. Otherwise a
 * QApplication is built and the database is opened from the remaining arguments. The login window
 * is shown and the screens are wired to the role it reports. Commands are settled before any
 * application object exists, because each command builds its own.
 */
#include "app/startup.h"

#include "app/db_command.h"
#include "app/export_command.h"
#include "app/login_window.h"
#include "app/program_help.h"
#include "app/program_screens.h"
#include "data/data_module.h"
#include "register/register_screen.h"
#include "spreadsheet/whole_file.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <QLibraryInfo>
#include <QTranslator>
#include <optional>

namespace sdelka {

namespace {

// The program speaks Russian: a machine without a locale of its own ("C", as under cron) shows
// and prints numbers and dates the Russian way.
void speakRussianOnABareMachine() {
    // Only the bare "C" locale is overridden; any locale the machine has of its own is left alone.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void loadTranslations(QApplication& app) {
    // The translator's parent is the application, so it lives as long as the application; it is
    // installed only when the qtbase catalogue loads.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

int run(QApplication& app, BuildStamp build) {
    Database db;
    TDataModule6 dm(db);
    dm.setReporter([](const QString& text) { showError(text); });

    try {
        // The arguments after the program name carry the connection. A failed connection ends the
        // run with code 1 before any screen is made.
        db.open(ConnectionSettings::fromArguments(app.arguments().mid(1)));
    } catch (const DatabaseError&) {
        showError(QStringLiteral("Подключение к БД отсутсвует!!!"), QStringLiteral("Ошибка!"));
        return 1;
    }

    TForm1 reg(dm);
    reg.BuildDate = build.date;
    reg.BuildTime = build.time;
    TForm23 login(dm, reg, build);
    login.show();

    ProgramScreens screens(dm, reg);
    // The screens exist only after the login window is shown; the login hands them the user's role
    // through this callback.
    login.applyRole = [&screens](Role role) { screens.applyRole(role); };

    // Each tick of the register's timer asks the login window for a version check, which it runs
    // when idle.
    QObject::connect(reg.Timer1, &QTimer::timeout, &login,
                     [&login] { login.runVersionCheckWhenIdle(); });
    return app.exec();
}

// The command line's own commands, with no window and no display.
std::optional<int> runCommand(int argc, char** argv, BuildStamp build) {
    // With no argument, first stays empty, matches no command and leads to the windowed program.
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (first == QLatin1String("--version")) {
        QTextStream(stdout) << "Sdelka " << build.date << '.' << build.time << Qt::endl;
        return 0;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        QTextStream(stdout) << programHelp();
        return 0;
    }
    if (first == QLatin1String("db")) {
        // The db command prints only its own output; Qt's messages are dropped.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        // mid(2) skips the program name and the command word: "sdelka db a b" passes ["a", "b"].
        return runDb(app.arguments().mid(2), out, err);
    }
    // Any first argument that is not a known command is left to the windowed program.
    if (first != QLatin1String("export"))
        return std::nullopt;
    removeUnfinishedFilesOnSignals();
    // A platform set in the environment wins; otherwise export renders offscreen, so it needs no
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the command says is its own one line; the toolkit's notes stay out of it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);
    speakRussianOnABareMachine();
    QStringList arguments = app.arguments().mid(2);
    QTextStream out(stdout), err(stderr);
    return runExport(arguments, out, err);
}

} // namespace

int runSdelka(int argc, char** argv, BuildStamp build) {
    // A command's code ends the run here, before the QApplication below is built.
    if (const auto code = runCommand(argc, argv, build))
        return *code;
    removeUnfinishedFilesOnSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sdelka"));
    speakRussianOnABareMachine();
    loadTranslations(app);
    try {
        // Any exception escaping the windowed run is reported and turns into exit code 1.
        return run(app, build);
    } catch (...) {
        reportException(std::current_exception());
        return 1;
    }
}

} // namespace sdelka
