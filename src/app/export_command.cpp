/*
 * Runs the command-line export. readOptions turns the arguments into an Options, looking the kind
 * up in the table from exportKinds and checking the period, the worker and the file. write uses
 * the file's suffix to pick that kind's spreadsheet or PDF function, opens the database and writes
 * the file. runExport prints the path or a one-line failure and turns the outcome into an exit
 * code. exportConnection gives the starting connection from libpq's environment, and exportHelp
 * describes the same table.
 */
#include "app/export_command.h"

#include "data/statements.h"
#include "positions/journal.h"
#include "positions/month_check.h"
#include "positions/month_close.h"
#include "reports/pay_statement.h"
#include "reports/report_forms.h"
#include "reports/report_output.h"
#include "reports/summary_reports.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/journal_report.h"
#include "timesheets/month_check_report.h"
#include "timesheets/month_close_report.h"
#include "timesheets/month_timesheet.h"
#include "timesheets/shift_timesheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace sdelka {

namespace {

// A failure the command reports in one line.
struct ExportFailure {
    QString text;
};

// What the command was asked for.
struct ExportChoice {
    // from and to form a half-open range: --month 03.2024 gives from 01.03.2024 and to 01.04.2024.
    QDate from;
    QDate to; // not included
    // Month and year of from, set by readOptions; the month-only kinds read these instead of the
    // dates.
    int month = 0;
    int year = 0;
    OutputKind kind = OutputKind::All;
    // Zero means no worker number was given; readOptions accepts only positive numbers.
    int worker = 0;
    QString code; // the worker's personnel code, when he is named by it
};

// The worker of a pay statement: by his number, or by his personnel code.
int workerOf(Database& db, const ExportChoice& c) {
    // A number wins over a code. For the pay statement, readOptions refuses both together and
    // neither at all, so exactly one of the two is set when this runs.
    return c.worker > 0 ? c.worker : PayStatement(db).workerOfCode(c.code);
}

// A kind of file: its names, what it is, and how it is written as a spreadsheet and as a PDF
// (either may be missing).
struct ExportKind {
    QString name;
    QString russian;
    QString what;
    // Empty when the kind has no .xlsx form; write then refuses an .xlsx file, and exportHelp
    // leaves .xlsx out of the kind's line.
    std::function<ExportResult(Database&, SpreadsheetWriter&, const ExportChoice&)> spreadsheet;
    // Empty when the kind has no PDF form; write then refuses a .pdf file, and exportHelp leaves
    // .pdf out.
    std::function<LoadedReport(Database&, const ExportChoice&)> report;
    // Whether it covers any period (--from, --to) rather than one month.
    bool anyPeriod = false;
};

// A report of the summary reports screen, filled as its button fills it.
template <typename Form>
LoadedReport periodReport(Database& db, const ExportChoice& c, const QString& title) {
    // Passes the half-open period from the choice, the --kind filter (all unless given) and the
    // title shown on the report.
    return Form(db).load({c.from, c.to}, c.kind, title);
}

std::function<ExportResult(Database&, SpreadsheetWriter&, const ExportChoice&)>
timesheet(TimesheetMode mode) {
    // The mode is captured by value, since the returned function is kept in the static table long
    // after this call returns.
    return [mode](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
        return exportTimesheet(*openTimesheet(db, mode, c.month, c.year), writer, mode, c.month,
                               c.year, {});
    };
}

std::function<ExportResult(Database&, SpreadsheetWriter&, const ExportChoice&)>
groupTimesheet(GroupTimesheetKind kind) {
    // Captures the kind by value for the same reason as timesheet.
    return [kind](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
        return exportGroupTimesheet(*openGroupTimesheet(db, kind, c.month, c.year), writer, kind,
                                    c.month, c.year, {});
    };
}

const std::vector<ExportKind>& exportKinds() {
    // Built once, on the first call, and kept for the run, so the pointer readOptions keeps into
    // it stays valid. Each entry gives the name, the Russian alias, the description, the
    // spreadsheet function, the PDF function and anyPeriod, in that order. An empty {} in a
    // function slot means that format is not offered. The help lists the kinds in this order.
    static const std::vector<ExportKind> kinds = {
        {QStringLiteral("piecework"),
         QStringLiteral("сделка"),
         QStringLiteral("Табель сделка"),
         timesheet(TimesheetMode::Piecework),
         {}},
        {QStringLiteral("household"),
         QStringLiteral("хоз"),
         QStringLiteral("Табель хоз. работ по людям"),
         timesheet(TimesheetMode::Household),
         {}},
        {QStringLiteral("average"),
         QStringLiteral("срсд"),
         QStringLiteral("Табель ср. сдельная по людям"),
         timesheet(TimesheetMode::AveragePiecework),
         {}},
        {QStringLiteral("general"),
         QStringLiteral("общий"),
         QStringLiteral("Общий табель"),
         timesheet(TimesheetMode::General),
         {}},
        {QStringLiteral("household-groups"),
         QStringLiteral("хоз-группы"),
         QStringLiteral("Табель хоз. работ по номенклатуре"),
         groupTimesheet(GroupTimesheetKind::Household),
         {}},
        {QStringLiteral("average-groups"),
         QStringLiteral("срсд-группы"),
         QStringLiteral("Табель ср. сдельная по номенклатуре"),
         groupTimesheet(GroupTimesheetKind::AveragePiecework),
         {}},
        {QStringLiteral("payroll"),
         QStringLiteral("зп"),
         QStringLiteral("Общий табель ЗП"),
         [](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
             return exportPayrollSummary(*openPayrollSummary(db, c.month, c.year), writer, c.month,
                                         c.year, {});
         },
         {}},
        {QStringLiteral("shifts"), QStringLiteral("смены"),
         QStringLiteral("Табель по сменам (таблица) и месячный лист часов (PDF)"),
         [](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
             return exportShiftTimesheet(db, writer, c.month, c.year, {});
         },
         [](Database& db, const ExportChoice& c) { return TForm15(db).load(c.month, c.year); }},
        {QStringLiteral("workers"),
         QStringLiteral("рабочие"),
         QStringLiteral("Отчет по рабочим"),
         {},
         [](Database& db, const ExportChoice& c) {
             // Period kinds take any range: --from 10.01.2024 --to 20.01.2024 covers the 10th to
             // the 19th, because to is excluded.
             return periodReport<TForm16>(db, c, QStringLiteral("Отчет по рабочим"));
         },
         true},
        {QStringLiteral("products"),
         QStringLiteral("продукция"),
         QStringLiteral("Отчет по продукции"),
         {},
         [](Database& db, const ExportChoice& c) {
             return periodReport<TForm17>(db, c, QStringLiteral("Отчет по продукции"));
         },
         true},
        {QStringLiteral("workers-detail"),
         QStringLiteral("детально-рабочие"),
         QStringLiteral("Детальный отчет по рабочим"),
         {},
         [](Database& db, const ExportChoice& c) {
             return periodReport<TForm20>(db, c, QStringLiteral("Детальный отчет по рабочим"));
         },
         true},
        {QStringLiteral("products-detail"),
         QStringLiteral("детально-продукция"),
         QStringLiteral("Детальный отчет по продукции"),
         {},
         [](Database& db, const ExportChoice& c) {
             return periodReport<TForm21>(db, c, QStringLiteral("Детальный отчет по продукции"));
         },
         true},
        {QStringLiteral("pay"), QStringLiteral("листок"),
         QStringLiteral("Расчетный листок работника за месяц (--worker или --code)"),
         [](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
             // Both formats load the same statement, for the worker given by --worker or --code.
             return exportPayStatement(PayStatement(db).load(workerOf(db, c), c.month, c.year),
                                       writer);
         },
         [](Database& db, const ExportChoice& c) {
             return PayStatement(db).load(workerOf(db, c), c.month, c.year);
         }},
        {QStringLiteral("changes"),
         QStringLiteral("изменения"),
         QStringLiteral("Изменения после закрытия месяца"),
         [](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
             // The export needs the month's changes since its close and the month's close history
             // together.
             return exportMonthChanges(*openChangesSinceClose(db, c.month, c.year),
                                       *openCloseHistory(db, c.month, c.year), writer, c.month,
                                       c.year);
         },
         {}},
        {QStringLiteral("check"),
         QStringLiteral("проверка"),
         QStringLiteral("Проверка месяца перед расчетом (статус 3, когда что-то найдено)"),
         [](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
             // The findings carried in its result reach runExport, which turns any count above
             // zero into exit code 3.
             return exportMonthCheck(*openMonthCheck(db, c.month, c.year), writer, c.month, c.year);
         },
         {}},
        {QStringLiteral("journal"),
         QStringLiteral("журнал"),
         QStringLiteral("Журнал изменений за период (--worker: одного работника)"),
         [](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
             // Without the journal installed, the export stops with a Refusal; runExport prints it
             // like any failure and exits with 1.
             if (readInt(db, sql::JournalInstalled, QStringLiteral("installed")) == 0)
                 throw Refusal(journalMissingText());
             // The same filter goes to the query and to the export, so the file describes exactly
             // what was read.
             const JournalFilter filter{c.from, c.to, c.worker, {}, {}};
             return exportJournal(*openJournal(db, filter), writer, filter);
         },
         {},
         true},
        {QStringLiteral("output"),
         QStringLiteral("выпуск"),
         QStringLiteral("Выпуск за период (таблица сводных отчетов)"),
         [](Database& db, SpreadsheetWriter& writer, const ExportChoice& c) {
             // The period and the --kind filter go to both the query and the export.
             const ReportPeriod period{c.from, c.to};
             return exportOutput(*openOutput(db, period, c.kind), writer, period, {});
         },
         {},
         true},
    };
    return kinds;
}

QDate parseDay(const QString& text) {
    // Surrounding spaces are dropped. Text not in day.month.four-digit-year form is refused, and
    // so is an impossible date such as 31.02.2024.
    const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid())
        throw ExportFailure{QStringLiteral("Неверная дата «%1»: нужна ДД.ММ.ГГГГ.").arg(text)};
    return day;
}

// Reads the options into the choice, the connection and the file; throws on a bad one.
struct Options {
    const ExportKind* kind = nullptr;
    ExportChoice choice;
    ConnectionSettings connection;
    QString file;
};

// Expects the kind first and then option-value pairs. Each value is checked as it is read; the
// combination is checked once all are read.
Options readOptions(const QStringList& args) {
    Options o;
    if (args.isEmpty())
        throw ExportFailure{QStringLiteral("Не указан вид выгрузки (sdelka export --help).")};
    // Matches either the English name or the Russian alias.
    for (const ExportKind& k : exportKinds()) {
        if (args.front() == k.name || args.front() == k.russian)
            o.kind = &k;
    }
    if (!o.kind)
        throw ExportFailure{QStringLiteral("Неизвестный вид выгрузки «%1» (sdelka export --help).")
                                .arg(args.front())};
    // The connection follows libpq's environment unless the options name it.
    o.connection = exportConnection();
    std::optional<QDate> from, to;
    bool month = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& option = args[i];
        // Every option takes a value, so an option in last place is refused rather than read past
        // the end of the list.
        if (i + 1 >= args.size())
            throw ExportFailure{QStringLiteral("У параметра %1 нет значения.").arg(option)};
        const QString value = args[++i];
        if (option == QLatin1String("--month")) {
            // A month is read as its first day: 03.2024 becomes 01.03.2024.
            const QDate first = QDate::fromString(QStringLiteral("01.") + value.trimmed(),
                                                  QStringLiteral("dd.MM.yyyy"));
            if (!first.isValid())
                throw ExportFailure{
                    QStringLiteral("Неверный месяц «%1»: нужен ММ.ГГГГ.").arg(value)};
            // Refuses --month after --from or --to, and a second --month, because from is already
            // set in both cases.
            if (from || to)
                throw ExportFailure{QStringLiteral("Укажите либо --month, либо --from и --to.")};
            from = first;
            // The end is the first day of the next month, since to is excluded: 12.2024 ends at
            // 01.01.2025.
            to = first.addMonths(1);
            month = true;
        } else if (option == QLatin1String("--from")) {
            // Refuses --from or --to after --month; the opposite order is caught in the --month
            // branch.
            if (month)
                throw ExportFailure{QStringLiteral("Укажите либо --month, либо --from и --to.")};
            from = parseDay(value);
        } else if (option == QLatin1String("--to")) {
            if (month)
                throw ExportFailure{QStringLiteral("Укажите либо --month, либо --from и --to.")};
            to = parseDay(value);
        } else if (option == QLatin1String("--kind")) {
            // The value's position in this list becomes the OutputKind, so all, finished and
            // blanks map to the enum's values 0, 1 and 2.
            const QStringList kinds = {QStringLiteral("all"), QStringLiteral("finished"),
                                       QStringLiteral("blanks")};
            if (!kinds.contains(value))
                throw ExportFailure{
                    QStringLiteral("Неверный вид продукции «%1»: all, finished или blanks.")
                        .arg(value)};
            o.choice.kind = OutputKind(kinds.indexOf(value));
        } else if (option == QLatin1String("--worker")) {
            bool ok = false;
            // toInt sets ok to false for text that is not a whole number; zero and negative
            // numbers are refused as well.
            o.choice.worker = value.toInt(&ok);
            if (!ok || o.choice.worker <= 0)
                throw ExportFailure{QStringLiteral("Неверный номер работника «%1».").arg(value)};
        } else if (option == QLatin1String("--code")) {
            o.choice.code = value.trimmed();
            if (o.choice.code.isEmpty())
                throw ExportFailure{QStringLiteral("Пустой табельный номер (--code).")};
        } else if (option == QLatin1String("--out")) {
            o.file = value;
        } else if (option == QLatin1String("--db")) {
            // Only the database and server fields change; user, port and password stay as
            // exportConnection read them.
            o.connection.database = value;
        } else if (option == QLatin1String("--server")) {
            o.connection.server = value;
        } else {
            throw ExportFailure{QStringLiteral("Неизвестный параметр %1.").arg(option)};
        }
    }
    // The remaining checks need every option read, so they run after the loop.
    if (o.file.isEmpty())
        throw ExportFailure{QStringLiteral("Не указан файл (--out).")};
    if (o.choice.worker > 0 && !o.choice.code.isEmpty())
        throw ExportFailure{QStringLiteral("Укажите работника либо номером (--worker), либо "
                                           "табельным номером (--code).")};
    // The pay statement is the only kind that requires a worker.
    if (o.kind->name == QLatin1String("pay") && o.choice.worker == 0 && o.choice.code.isEmpty())
        throw ExportFailure{QStringLiteral("Не указан работник (--worker или --code).")};
    if (!from || !to)
        throw ExportFailure{QStringLiteral("Не указан период (--month или --from и --to).")};
    // Equal ends pass, which gives an empty period for the kinds that take any range.
    if (*from > *to)
        throw ExportFailure{QStringLiteral("Начало периода позже его конца!")};
    // A month-only kind accepts a --from/--to pair only when it spans exactly one calendar month.
    // --from 01.02.2024 --to 01.03.2024 passes, like --month 02.2024; --from 02.02.2024 --to
    // 02.03.2024 is refused.
    if (!o.kind->anyPeriod && (from->day() != 1 || *to != from->addMonths(1)))
        throw ExportFailure{
            QStringLiteral("«%1» выгружается за месяц: --month ММ.ГГГГ.").arg(o.kind->name)};
    o.choice.from = *from;
    o.choice.to = *to;
    // Month and year come from the start, which for a month-only kind is the month's first day.
    o.choice.month = from->month();
    o.choice.year = from->year();
    return o;
}

// Builds the file in memory and writes it into its place whole, over an older one of the same
// name only when the new one is written: a failure leaves no half-written file and the older
// file as it was. Returns the file written.
// The file written, and what a check written into it found.
struct Written {
    QString path;
    int findings = 0;
};

// Everything that needs no database is checked before the connection is opened, so a wrong suffix
// or a missing folder fails without connecting.
Written write(const Options& o) {
    const QFileInfo target(o.file);
    // Compared in lower case, so REPORT.PDF counts as a PDF.
    const QString suffix = target.suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("pdf"))
        throw ExportFailure{QStringLiteral("Файл должен оканчиваться на .xlsx или .pdf.")};
    const bool pdf = suffix == QLatin1String("pdf");
    if ((pdf && !o.kind->report) || (!pdf && !o.kind->spreadsheet))
        throw ExportFailure{QStringLiteral("«%1» не выгружается в .%2.").arg(o.kind->name, suffix)};
    // Only the folder's existence is checked here; any other failure to write comes back from the
    // writers.
    if (!QFileInfo(target.absolutePath()).isDir())
        throw ExportFailure{QStringLiteral("Нельзя записать в папку %1: её нет.")
                                .arg(QDir::toNativeSeparators(target.absolutePath()))};
    Database db;
    try {
        db.open(o.connection);
    } catch (const DatabaseError& e) {
        // The connection error is rewrapped so its text comes out on one line after the prefix.
        throw ExportFailure{QStringLiteral("Нет подключения к БД: %1").arg(e.text().simplified())};
    }
    if (pdf) {
        const LoadedReport report = o.kind->report(db, o.choice);
        // The report's own orientation is used. writePdf returns an empty string on success and
        // the error text otherwise.
        const QString failure =
            report::writePdf(report.pages(), report.layout().landscape, target.absoluteFilePath());
        if (!failure.isEmpty())
            throw ExportFailure{failure};
        // A PDF carries no findings, so the count stays at zero.
        return {target.absoluteFilePath()};
    }
    SpreadsheetWriter writer;
    // The writer gets the exact path, so the file lands where --out named it.
    writer.setTarget(ExportTarget::exactly(target.absoluteFilePath()));
    const ExportResult result = o.kind->spreadsheet(db, writer, o.choice);
    if (!result.errors.empty())
        throw ExportFailure{result.errors.front().text.simplified()};
    // The path the writer reports having saved is the one runExport prints.
    return {result.savedPath, result.findings};
}

} // namespace

ConnectionSettings exportConnection() {
    // Starts from the program's defaults and replaces only the fields whose variable is set and
    // not empty.
    ConnectionSettings connection;
    // Exports and the database's upgrade read or build whole months and tables: the server may
    // work on one statement far longer than on a screen's.
    connection.statementSeconds = 30 * 60;
    const auto env = [](const char* name) { return qEnvironmentVariable(name); };
    if (!env("PGHOST").isEmpty())
        connection.server = env("PGHOST");
    if (!env("PGDATABASE").isEmpty())
        connection.database = env("PGDATABASE");
    if (!env("PGUSER").isEmpty())
        connection.user = env("PGUSER");
    if (!env("PGPORT").isEmpty())
        connection.port = env("PGPORT").toInt();
    // PGPASSFILE names the password file; without it, .pgpass in the home folder is used.
    const QString passFile = env("PGPASSFILE").isEmpty()
                                 ? QDir::home().filePath(QStringLiteral(".pgpass"))
                                 : env("PGPASSFILE");
    // Only the presence of PGPASSWORD is tested, so it counts even when empty; the password file
    // is considered only when PGPASSWORD is unset.
    if (qEnvironmentVariableIsSet("PGPASSWORD"))
        connection.password = env("PGPASSWORD");
    else if (QFileInfo::exists(passFile))
        connection.password.clear(); // libpq takes it from the file
    return connection;
}

QString exportHelp() {
    QString text = QStringLiteral(
        "sdelka export ВИД [--month ММ.ГГГГ | --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ]\n"
        "              [--kind all|finished|blanks] [--worker НОМЕР | --code ТАБ.НОМЕР]\n"
        "              --out ФАЙЛ.xlsx|ФАЙЛ.pdf [--db БАЗА --server СЕРВЕР]\n"
        "Записанный файл выводится одной строкой.\n"
        "Подключение по умолчанию: PGHOST, PGDATABASE, PGUSER, PGPASSWORD, PGPORT, .pgpass.\n"
        "Дата --to в период не входит. Виды:\n");
    // Writes one line per kind, in table order, listing the formats the kind has a function for:
    // shifts, which has both, shows [.xlsx, .pdf].
    for (const ExportKind& k : exportKinds()) {
        QStringList files;
        if (k.spreadsheet)
            files << QStringLiteral(".xlsx");
        if (k.report)
            files << QStringLiteral(".pdf");
        text += QStringLiteral("  %1 (%2): %3 [%4]\n")
                    .arg(k.name, k.russian, k.what, files.join(QStringLiteral(", ")));
    }
    return text;
}

int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // --help anywhere in the arguments wins over everything else and exits with 0 without touching
    // the database.
    if (arguments.contains(QStringLiteral("--help"))) {
        out << exportHelp();
        return 0;
    }
    try {
        // The options are read and fully checked before write opens the database.
        const Written written = write(readOptions(arguments));
        // The path goes to out with the platform's separators, so a script can take the file name
        // from this one line.
        out << QDir::toNativeSeparators(written.path) << Qt::endl;
        // A script stops before the payroll when the month check found anything.
        if (written.findings > 0)
            return 3;
    } catch (const ExportFailure& failure) {
        // Every failure ends the same way: one line on err and exit code 1.
        err << failure.text << Qt::endl;
        return 1;
    } catch (const Refusal& refusal) {
        err << refusal.text() << Qt::endl;
        return 1;
    } catch (const DatabaseError& e) {
        // Errors raised by the database after the connection is open get this prefix.
        err << QStringLiteral("Ошибка БД: %1").arg(e.text().simplified()) << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        // Any other standard exception is printed as it is, decoded from the local 8-bit encoding.
        err << QString::fromLocal8Bit(e.what()) << Qt::endl;
        return 1;
    }
    // Success with no findings.
    return 0;
}

} // namespace sdelka
