// `sdelka export` run as a process, as a shell runs it: its files hold what the screens'
// exports write for the same choice; a bad choice gives one line, a non-zero exit and no file.

#include "app/export_command.h"
#include "positions/hours_ledger.h"
#include "positions/journal.h"
#include "positions/month_check.h"
#include "positions/month_close.h"
#include "reports/pay_statement.h"
#include "reports/report_forms.h"
#include "reports/report_output.h"
#include "reports/summary_reports.h"
#include "support/db_fixture.h"
#include "support/xlsx_reader.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/household_store.h"
#include "timesheets/journal_report.h"
#include "timesheets/month_check_report.h"
#include "timesheets/month_close_report.h"
#include "timesheets/month_timesheet.h"
#include "timesheets/shift_timesheet.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace sdelka;
using namespace sdelka::test;

namespace {

// Holds the exit status of one run of the program, with its standard output and standard error
// each read whole as UTF-8 after the process has finished.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Each test gets its own database, seeded with the catalog, two positions in March 2026, March's
// hours ledger and one household entry. The screens' exports and the command therefore have rows
// to agree on, and `dir` is a scratch folder for the files they write.
class ExportCommandTest : public DbTest {
protected:
    // The ledger is rebuilt only after both positions are added, so March's ledger hours include
    // them. The household entry is inserted after that rebuild.
    void SetUp() override {
        DbTest::SetUp();
        seedCatalog();
        addPosition(1, 1, 1, "2026-03-02", "no", 8);
        addPosition(2, 2, 3, "2026-03-03", "no", 4, 100, 1001);
        HoursLedger(*dm_).rebuildMonth(3, 2026);
        HouseholdStore(*dm_).insert(
            {{1, 7777, 0, 50}, QDate(2026, 3, 4), 4, *Money::parse(u"100"), false});
    }
    // Runs the program as a separate process, prefixing "export" unless asExport is false.
    // QT_QPA_PLATFORM and DISPLAY are removed from its environment, so the command must work
    // without a display. A run that exceeds 60 s fails the expectation, but whatever the process
    // wrote is still returned.
    Outcome run(QStringList args, bool asExport = true) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        process.setProcessEnvironment(env);
        // args is taken by value, so prepending the command name leaves the caller's list as it
        // was.
        if (asExport)
            args.prepend("export");
        process.start(SDELKA_PROGRAM_PATH, args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // Points the child at the fixture's own database and server. Without these options it would
    // connect through libpq's environment, as the ExportConnection test shows.
    QStringList connection() { return {"--db", dbName_, "--server", testHost()}; }
    // Converts a PDF to laid-out text on standard output ("-"), so the command's PDF and the
    // screen's PDF are compared by their text rather than by their bytes.
    static QString pdfText(const QString& path) {
        QProcess text;
        text.start("pdftotext", {"-layout", path, "-"});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    // Flattens the workbook's sheet into "ref=value" strings in the order readSheet yields them.
    // Two files are equal here when every cell reference holds the same value; formatting is not
    // compared.
    static QStringList cells(const QString& path) {
        QStringList out;
        for (const auto& [ref, cell] : readSheet(path).cells)
            out << ref + "=" + cell.value;
        return out;
    }

    // Some tests list this folder to prove nothing was left beside the target, so it must hold
    // only the files those tests put there.
    QTemporaryDir dir;
};

TEST_F(ExportCommandTest, EveryKindWritesWhatItsScreenWrites) {
    // The command speaks Russian on a machine without a locale, as the screens do.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Resets the default locale to C when the test ends, even if an ASSERT stops it early, so
    // later tests do not run in Russian.
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const ReportPeriod period{QDate(2026, 3, 1), QDate(2026, 4, 1)};
    // The screens' own exports of March.
    const auto spreadsheet = [&](const std::function<ExportResult(SpreadsheetWriter&)>& write) {
        // Each screen export writes through a fresh writer and must report no errors. Its saved
        // file is then read back as cells.
        SpreadsheetWriter writer;
        const ExportResult result = write(writer);
        EXPECT_TRUE(result.errors.empty());
        return cells(result.savedPath);
    };
    const auto timesheet = [&](TimesheetMode mode) {
        return spreadsheet([&](SpreadsheetWriter& w) {
            return exportTimesheet(*openTimesheet(*db_, mode, 3, 2026), w, mode, 3, 2026, {});
        });
    };
    // March paid, reopened and corrected by one piece: what changed since its close.
    MonthCloseStore(*dm_).close(3, 2026);
    MonthCloseStore(*dm_).reopen(3, 2026, "поправка");
    // min(id) picks exactly one March position, so the correction is a single piece on a single
    // row.
    exec("update accounts_dep.smena set kol_vo = kol_vo + 1 where id = (select min(id) from "
         "accounts_dep.smena where data >= '2026-03-01' and data < '2026-04-01')");
    // Pairs each kind name the command is given with the cells the matching screen export wrote.
    // Some kinds are named in Russian and some in English, and the command must accept each
    // spelling listed.
    const std::vector<std::pair<QString, QStringList>> sheets = {
        {"piecework", timesheet(TimesheetMode::Piecework)},
        {"хоз", timesheet(TimesheetMode::Household)},
        {"average", timesheet(TimesheetMode::AveragePiecework)},
        {"general", timesheet(TimesheetMode::General)},
        {"хоз-группы", spreadsheet([&](SpreadsheetWriter& w) {
             return exportGroupTimesheet(
                 *openGroupTimesheet(*db_, GroupTimesheetKind::Household, 3, 2026), w,
                 GroupTimesheetKind::Household, 3, 2026, {});
         })},
        {"average-groups", spreadsheet([&](SpreadsheetWriter& w) {
             return exportGroupTimesheet(
                 *openGroupTimesheet(*db_, GroupTimesheetKind::AveragePiecework, 3, 2026), w,
                 GroupTimesheetKind::AveragePiecework, 3, 2026, {});
         })},
        {"payroll", spreadsheet([&](SpreadsheetWriter& w) {
             return exportPayrollSummary(*openPayrollSummary(*db_, 3, 2026), w, 3, 2026, {});
         })},
        {"shifts", spreadsheet([&](SpreadsheetWriter& w) {
             return exportShiftTimesheet(*db_, w, 3, 2026, {});
         })},
        {"изменения", spreadsheet([&](SpreadsheetWriter& w) {
             return exportMonthChanges(*openChangesSinceClose(*db_, 3, 2026),
                                       *openCloseHistory(*db_, 3, 2026), w, 3, 2026);
         })},
        {"output", spreadsheet([&](SpreadsheetWriter& w) {
             return exportOutput(*openOutput(*db_, period, OutputKind::All), w, period, {});
         })},
    };
    // Each kind is written to its own file named after it. The expectation that the screen's cells
    // are not empty keeps two empty sheets from passing as equal.
    for (const auto& [kind, expected] : sheets) {
        const QString file = dir.filePath(kind + ".xlsx");
        const Outcome r =
            run(QStringList{kind, "--month", "03.2026", "--out", file} + connection());
        ASSERT_EQ(r.code, 0) << kind.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(cells(file), expected) << kind.toStdString();
    }

    // Today's change history of worker 1, as the journal screen writes it.
    const JournalFilter today{QDate::currentDate(), QDate::currentDate().addDays(1), 1, {}, {}};
    // The journal filter covers today and tomorrow for worker 1, and the changes above were made
    // today. More than ten cells shows the export holds history rows and not only its headings.
    const QStringList journal = spreadsheet(
        [&](SpreadsheetWriter& w) { return exportJournal(*openJournal(*db_, today), w, today); });
    EXPECT_GT(journal.size(), 10);
    const QString journalFile = dir.filePath("journal.xlsx");
    // The command reads dates as dd.MM.yyyy, so the filter's dates are formatted that way to
    // select the same range.
    const Outcome j =
        run(QStringList{"журнал", "--from", today.from.toString("dd.MM.yyyy"), "--to",
                        today.to.toString("dd.MM.yyyy"), "--worker", "1", "--out", journalFile} +
            connection());
    ASSERT_EQ(j.code, 0) << j.err.toStdString();
    EXPECT_EQ(cells(journalFile), journal);

    // The month check: status 3 when it finds anything, after the file is written; 0 when not.
    const QStringList check = spreadsheet([&](SpreadsheetWriter& w) {
        return exportMonthCheck(*openMonthCheck(*db_, 3, 2026), w, 3, 2026);
    });
    // March holds the seeded positions and the check finds something there, giving status 3.
    // January 2026 has no entries, giving 0. Either way the file is written and its path is
    // printed, but only March's cells are compared.
    for (const auto& [month, code] : {std::pair{"03.2026", 3}, {"01.2026", 0}}) {
        const QString file = dir.filePath(QString("check-%1.xlsx").arg(month));
        const Outcome r =
            run(QStringList{"проверка", "--month", month, "--out", file} + connection());
        EXPECT_EQ(r.code, code) << month << r.err.toStdString();
        EXPECT_EQ(r.out, QDir::toNativeSeparators(file) + "\n");
        if (code == 3)
            EXPECT_EQ(cells(file), check);
    }

    // The printed reports: the pages the screens build, as PDF text.
    const auto pdf = [&](const LoadedReport& report) {
        // The screen's PDF is named after its layout plus "-screen", so it never takes the name of
        // a file the command writes into the same folder.
        const QString path = dir.filePath(report.layout().name + "-screen.pdf");
        // An empty string from writePdf is what this test treats as a successful write.
        EXPECT_EQ(report::writePdf(report.pages(), report.layout().landscape, path), QString());
        return pdfText(path);
    };
    // Loads a period report for March with the given title and output kind, All unless another is
    // passed, and returns its PDF text.
    const auto period16 = [&](PeriodReport& form, const QString& title,
                              OutputKind kind = OutputKind::All) {
        return pdf(form.load(period, kind, title));
    };
    // The shifts sheet is loaded by month and year; the other forms are loaded by the period.
    const LoadedReport sheet = TForm15(*db_).load(3, 2026);
    TForm16 workers(*db_);
    TForm17 products(*db_);
    TForm20 workersDetail(*db_);
    TForm21 productsDetail(*db_);
    struct Printed {
        QString kind;
        QStringList options;
        QString expected;
    };
    // Each entry gives a command kind, extra options and the text its screen's PDF holds. The last
    // entry repeats "workers" with --kind blanks and is compared against the Blanks output kind.
    const Printed reports[] = {
        {"смены", {}, pdf(sheet)},
        {"workers", {}, period16(workers, "Отчет по рабочим")},
        {"products", {}, period16(products, "Отчет по продукции")},
        {"workers-detail", {}, period16(workersDetail, "Детальный отчет по рабочим")},
        {"products-detail", {}, period16(productsDetail, "Детальный отчет по продукции")},
        {"workers",
         {"--kind", "blanks"},
         period16(workers, "Отчет по рабочим", OutputKind::Blanks)},
    };
    for (const Printed& p : reports) {
        // Options are joined into the file name, so "workers" with --kind blanks writes
        // "workers--kindblanks.pdf" and does not overwrite "workers.pdf".
        const QString file = dir.filePath(p.kind + p.options.join("") + ".pdf");
        const Outcome r =
            run(QStringList{p.kind, "--from", "01.03.2026", "--to", "01.04.2026", "--out", file} +
                p.options + connection());
        ASSERT_EQ(r.code, 0) << p.kind.toStdString() << ": " << r.err.toStdString();
        // Each holds the month's worker or group, not only its frame.
        EXPECT_TRUE(p.expected.contains("Иванов") || p.expected.contains("Мебель"))
            << p.kind.toStdString();
        EXPECT_EQ(pdfText(file), p.expected) << p.kind.toStdString();
    }
    // The blanks alone: Petrov's painting, without Ivanov's assembly.
    EXPECT_NE(reports[5].expected, reports[1].expected);
    // The pay statement of a worker, both ways, by his number or his personnel code; each run
    // says in one line the file it wrote.
    exec("update cmn_contractor.person set s_code = 'Т-17' where id = 1");
    // One statement, for worker 1 in March 2026, supplies both the expected spreadsheet cells and
    // the expected PDF text.
    const LoadedReport statement = PayStatement(*db_).load(1, 3, 2026);
    const QStringList payCells =
        spreadsheet([&](SpreadsheetWriter& w) { return exportPayStatement(statement, w); });
    const QString payText = pdf(statement);
    // The code is passed with a leading space (" Т-17") while s_code was set to "Т-17". The
    // command must therefore trim what it is given to find the worker.
    for (const QStringList& who : {QStringList{"--worker", "1"}, QStringList{"--code", " Т-17"}}) {
        for (const char* suffix : {"xlsx", "pdf"}) {
            // The same two paths are reused for both ways of naming the worker, so the second run
            // overwrites the first. The output format is chosen by the file's suffix alone.
            const QString file = dir.filePath(QString("pay.") + suffix);
            const Outcome r = run(QStringList{"листок", "--month", "03.2026", "--out", file} + who +
                                  connection());
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, QDir::toNativeSeparators(file) + "\n");
            if (QString(suffix) == "xlsx")
                EXPECT_EQ(cells(file), payCells);
            else
                EXPECT_EQ(pdfText(file), payText);
        }
    }
    // simplified() collapses the padding pdftotext -layout inserts, so the words can be matched
    // whatever the column spacing.
    EXPECT_TRUE(payText.simplified().contains("Табельный номер: Т-17")) << payText.toStdString();
    EXPECT_TRUE(payText.contains("Расчетный листок: Иванов И.И., март 2026"));

    // run prepends "export", so this is the export command's own help, which lists each kind with
    // its Russian name in parentheses.
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("workers-detail (детально-рабочие)"));
    // Called without the "export" prefix. The pattern requires "Sdelka ", eight digits, a dot, one
    // or more digits and a single newline.
    const Outcome version = run({"--version"}, false);
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(QRegularExpression("^Sdelka \\d{8}\\.\\d+\\n$").match(version.out).hasMatch())
        << version.out.toStdString();
}

// Without options the connection is libpq's: its variables, and the password file unless a
// password is given.
TEST(ExportConnection, FollowsLibpqsEnvironment) {
    // HOME points into this empty folder, so libpq finds no password file of the user running the
    // tests.
    QTemporaryDir home;
    const QString passFile = home.filePath("pgpass");
    // env holds NAME=value pairs. passFile creates an empty password file and points PGPASSFILE at
    // it. password is what exportConnection must return.
    struct Case {
        const char* what;
        QStringList env; // NAME=value
        bool passFile;
        const char* password;
    };
    // An empty password file gives an empty password, and PGPASSWORD takes precedence over the
    // file.
    const Case cases[] = {
        {"nothing set", {}, false, "wmbrtfa"},
        {"a password file", {}, true, ""},
        {"a password over the file", {"PGPASSWORD=secret"}, true, "secret"},
    };
    const char* names[] = {"PGHOST", "PGDATABASE", "PGUSER", "PGPASSWORD",
                           "PGPORT", "PGPASSFILE", "HOME"};
    // Keeps the values these variables had before the test, so they can be put back at its end.
    std::map<QString, QByteArray> saved;
    for (const char* n : names)
        if (qEnvironmentVariableIsSet(n))
            saved[n] = qgetenv(n);
    for (const Case& c : cases) {
        // Each case starts with every listed variable unset, so nothing carries over from the
        // previous case.
        for (const char* n : names)
            qunsetenv(n);
        qputenv("HOME", home.path().toUtf8());
        if (c.passFile) {
            QFile f(passFile);
            // The file is opened for writing and left empty; it is closed when f goes out of
            // scope.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            qputenv("PGPASSFILE", passFile.toUtf8());
        }
        for (const QString& v : c.env)
            qputenv(v.section('=', 0, 0).toLatin1(), v.section('=', 1).toUtf8());
        EXPECT_EQ(exportConnection().password, c.password) << c.what;
    }
    // PGHOST names a socket directory here, and it must come back as the server exactly as given.
    // PGPORT must be parsed into the port number.
    qputenv("PGHOST", "/run/pg");
    qputenv("PGDATABASE", "shop");
    qputenv("PGUSER", "clerk");
    qputenv("PGPORT", "5433");
    const ConnectionSettings named = exportConnection();
    EXPECT_EQ((QStringList{named.server, named.database, named.user, QString::number(named.port)}),
              (QStringList{"/run/pg", "shop", "clerk", "5433"}));
    // Unsets every listed variable and restores only those that were set when the test began.
    for (const char* n : names) {
        qunsetenv(n);
        if (saved.count(n))
            qputenv(n, saved[n]);
    }
}

// A bad choice, a worker who is not there, a folder that cannot take the file: one line, a
// non-zero exit, and the older file at the target as it was, with nothing beside it.
TEST_F(ExportCommandTest, ABadChoiceGivesOneLineANonZeroExitAndLeavesTheOlderFile) {
    const QString file = dir.filePath("out.xlsx");
    const QByteArray older = "the statement of last month";
    // Rewrites the older content before each case, so every case is checked against a file it
    // alone could have changed.
    const auto putOlder = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    };
    struct Case {
        const char* what;
        QStringList args;
        const char* says;
    };
    const Case cases[] = {
        {"bad month", {"general", "--month", "13.2026", "--out", file}, "Неверный месяц"},
        {"unknown kind", {"salary", "--month", "03.2026", "--out", file}, "Неизвестный вид"},
        {"part of a month for a timesheet",
         {"general", "--from", "01.03.2026", "--to", "15.03.2026", "--out", file},
         "выгружается за месяц"},
        {"a month and a period",
         {"workers", "--month", "03.2026", "--from", "01.03.2026", "--out", file},
         "либо --month"},
        {"pay statement without a worker",
         {"pay", "--month", "03.2026", "--out", file},
         "Не указан работник"},
        {"pay statement of a worker who is not there",
         {"pay", "--worker", "9999", "--month", "03.2026", "--out", file},
         "Работника с номером 9999 нет в списке работников."},
        {"pay statement of a worker who is not there, as a PDF",
         {"pay", "--worker", "9999", "--month", "03.2026", "--out", dir.filePath("out.pdf")},
         "Работника с номером 9999 нет в списке работников."},
        {"pay statement of a code no worker has",
         {"pay", "--code", "Т-99", "--month", "03.2026", "--out", file},
         "Работника с табельным номером Т-99 нет в списке работников."},
        {"pay statement of a code two workers have",
         {"pay", "--code", "7", "--month", "03.2026", "--out", file},
         "Табельный номер 7 у нескольких работников"},
        {"a worker both by number and by code",
         {"pay", "--worker", "1", "--code", "1", "--month", "03.2026", "--out", file},
         "либо номером (--worker), либо табельным номером (--code)"},
        {"no spreadsheet of a printed report",
         {"workers", "--month", "03.2026", "--out", file},
         "не выгружается"},
    };
    // Workers 1 and 2 now share the code '7', which makes the "--code 7" case ambiguous.
    exec("update cmn_contractor.person set s_code = '7' where id in (1, 2)");
    for (const Case& c : cases) {
        putOlder();
        const Outcome r = run(c.args + connection());
        EXPECT_NE(r.code, 0) << c.what;
        // The error is trimmed before newlines are counted, so one line ending in a newline counts
        // zero.
        EXPECT_EQ(r.err.trimmed().count('\n'), 0) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says)))
            << c.what << ": " << r.err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(f.readAll(), older) << c.what;
        // Nor anything half-written beside it.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"out.xlsx"})
            << c.what;
    }
    // Where the server or the folder are not there.
    const Outcome away = run({"general", "--month", "03.2026", "--out", file, "--db", "x",
                              "--server", dir.filePath("nowhere")});
    EXPECT_NE(away.code, 0);
    EXPECT_TRUE(away.err.contains("Нет подключения к БД")) << away.err.toStdString();
    // The command cannot create a file under /proc. It must print the path it tried and a reason,
    // and leave no file there.
    const Outcome unwritable = run(
        QStringList{"general", "--month", "03.2026", "--out", "/proc/sdelka.xlsx"} + connection());
    EXPECT_NE(unwritable.code, 0);
    EXPECT_EQ(unwritable.err.trimmed().count('\n'), 0) << unwritable.err.toStdString();
    EXPECT_TRUE(unwritable.err.startsWith("Не удалось записать файл /proc/sdelka.xlsx: "))
        << unwritable.err.toStdString();
    EXPECT_FALSE(QFile::exists("/proc/sdelka.xlsx"));
}

// A disk too full for the file: one Russian line that says so, exit 1, the older file whole and
// nothing of the new one left, for a PDF and for a spreadsheet.
TEST_F(ExportCommandTest, AFullDiskFailsInOneLineAndKeepsTheOlderFile) {
    // Mounting a tmpfs needs root, so other users skip this test rather than fail it.
    if (geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs root to be mounted";
    QTemporaryDir mountPoint;
    // A 256 KiB tmpfs gives a disk the test can fill completely without touching the machine's
    // own.
    ASSERT_EQ(
        QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mountPoint.path()}),
        0);
    const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint.path()}); });
    const QByteArray older(40 * 1024, 'x');
    // The PDF name is written as worker 1's pay statement and the spreadsheet name as the general
    // timesheet; the run below picks each by its suffix.
    for (const QString name : {"листок.pdf", "табель.xlsx"}) {
        const QString file = mountPoint.filePath(name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
        f.close();
        // The rest of the disk filled up to a few kilobytes.
        QFile filler(mountPoint.filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // Writes 1 KiB blocks until a write or a flush falls short, that is, until the file system
        // is full.
        while (filler.write(QByteArray(1024, 'f')) == 1024 && filler.flush()) {
        }
        filler.close();
        // Shrinking the filler frees 4096 bytes, a tenth of the 40 KiB older file, so the new file
        // cannot be written in full.
        QFile::resize(filler.fileName(), filler.size() - 4096);

        const Outcome r = run(
            QStringList{name.endsWith(".pdf") ? "pay" : "general", "--month", "03.2026", "--out",
                        file} +
            (name.endsWith(".pdf") ? QStringList{"--worker", "1"} : QStringList{}) + connection());
        // The message must be the exact path followed by the reason, and nothing may reach
        // standard output, since the path is printed only after a successful write.
        EXPECT_EQ(r.code, 1) << name.toStdString();
        EXPECT_EQ(r.err, "Не удалось записать файл " + file + ": нет места на диске\n")
            << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), older) << name.toStdString();
        f.close();
        // Only the filler and the target may remain; no temporary file may be left beside them.
        EXPECT_EQ(QDir(mountPoint.path())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"filler", name}))
            << name.toStdString();
        // Both files are removed so the next name starts on an empty file system.
        QFile::remove(filler.fileName());
        QFile::remove(file);
    }
}

// Stopped by Ctrl-C or SIGTERM while it works, the command leaves no file of its own behind
// and the older file as it was.
TEST_F(ExportCommandTest, AStoppedExportLeavesNothingBehind) {
    // Long enough that a signal finds it at work: 300 workers over six years.
    exec("insert into accounts_dep.person(id, fio, s_staffpos_hl) select 1000 + g, 'Работник ' "
         "|| g, '' from generate_series(1, 300) g;"
         "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
         "time, vvod, ok) select 1000 + g % 300, 100, 1000 + g % 2, 2.5, 10, 0, date '2020-01-01' "
         "+ g % 2000, 1, g % 7, 8, now(), 'no' from generate_series(1, 200000) g");
    // A Cyrillic file name is used here, so the cleanup must handle a non-ASCII path.
    const QString file = dir.filePath("рабочие.pdf");
    const QByteArray older = "an older report";
    for (const int signal : {SIGTERM, SIGINT}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
        f.close();
        // The delays spread the signal across the run, from early in loading to late enough that
        // writing may be under way or finished.
        for (int delay : {50, 150, 300, 600}) {
            QProcess process;
            process.start(SDELKA_PROGRAM_PATH,
                          QStringList{"export", "workers-detail", "--from", "01.01.2000", "--to",
                                      "01.01.2030", "--out", file} +
                              connection());
            // The signal needs a process ID, which exists only once the process has started.
            ASSERT_TRUE(process.waitForStarted());
            QThread::msleep(delay);
            ::kill(pid_t(process.processId()), signal);
            ASSERT_TRUE(process.waitForFinished(60000));
            // After every stop the folder must hold the target alone, whatever partial file the
            // run may have begun.
            const QStringList left =
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            EXPECT_EQ(left, QStringList{"рабочие.pdf"}) << signal << " after " << delay << " ms";
            // The older file, or the new one whole when the signal came after it was in place.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray now = f.readAll();
            f.close();
            // A new file counts as whole only if it starts with the "%PDF" header and, after
            // trailing whitespace is trimmed, ends with the "%%EOF" trailer.
            EXPECT_TRUE(now == older || (now.startsWith("%PDF") && now.trimmed().endsWith("%%EOF")))
                << signal << " after " << delay << " ms: " << now.left(20).toStdString();
        }
    }
}

} // namespace
