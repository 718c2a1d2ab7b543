/*
 * Parses `sdelka db` arguments into an action and a connection, opens the database, prints one
 * header line and runs the action, turning failures into exit codes. The dbActions table drives
 * the parsing, the usage lines and the help text alike, so an action added there shows up in all
 * three. Failures travel as exceptions to runDb: DbFailure carries its own code, while ScriptError
 * and DatabaseError get fixed codes there.
 */
#include "app/db_command.h"

#include "app/export_command.h"
#include "data/schema_check.h"
#include "data/schema_requirements.h"
#include "data/schema_upgrade.h"
#include "data/sql_script.h"

#include <functional>

namespace sdelka {

namespace {

// A failure the command reports in one line, with its exit code.
struct DbFailure {
    QString text;
    // Every throw in this file keeps this default, so bad options and a failed connection both
    // exit with 2.
    int code = 2;
};

// Prints every finding, then the summary; only missing required items make it return 1, so
// findings that are not required still exit 0.
int check(Database& db, QTextStream& out, QTextStream&) {
    const schema::CheckReport report = schema::checkSchema(db);
    for (const schema::Finding& f : report.findings)
        out << f.line() << '\n';
    out << report.summary() << Qt::endl;
    return report.requiredPresent() ? 0 : 1;
}

int upgrade(Database& db, QTextStream& out, QTextStream& err) {
    // Read outside the try: a ScriptError from here is not caught below and reaches runDb, which
    // returns 1.
    const QStringList statements = readScript(upgradeScriptPath());
    schema::UpgradeOutcome done;
    try {
        done = schema::upgradeSchema(db, statements, schema::BuildSchemaVersion);
    } catch (const Refusal& refusal) {
        err << refusal.text() << Qt::endl;
        return 1;
    } catch (const DatabaseError& e) {
        err << QStringLiteral("Обновление не выполнено, база не изменена. %1").arg(e.text())
            << Qt::endl;
        return 1;
    }
    for (const QString& created : done.created)
        out << QStringLiteral("создано: ") << created << '\n';
    for (const QString& installed : done.installed)
        out << QStringLiteral("установлено: ") << installed << '\n';
    // An empty recordedBy is taken to mean nothing was recorded, and the version is reported as
    // already current.
    if (done.recordedBy.isEmpty()) {
        out << QStringLiteral("Изменений нет: база уже в версии схемы %1.").arg(done.version)
            << Qt::endl;
    } else {
        // With no earlier version recorded, this prints "не записана" instead of a number.
        const QString before = done.versionBefore ? QString::number(*done.versionBefore)
                                                  : QStringLiteral("не записана");
        out << QStringLiteral("Версия схемы: была %1, записана %2 (пользователь БД %3).")
                   .arg(before)
                   .arg(done.version)
                   .arg(done.recordedBy)
            << Qt::endl;
    }
    // What the script cannot make: the enterprise's own tables, columns and rows.
    const schema::CheckReport report = schema::checkSchema(db);
    // Upgrade still returns 0 here, because its exit code reports only the upgrade. A
    // DatabaseError from this second check, however, reaches runDb and exits 2 even though the
    // upgrade already ran.
    if (!report.requiredPresent())
        out << QStringLiteral("В базе не хватает обязательного, что обновление не создает: "
                              "ошибок %1 (подробно: sdelka db check).")
                   .arg(report.count(schema::Level::Error))
            << Qt::endl;
    return 0;
}

// An action of `sdelka db`: its names, what it does, and the work.
struct DbAction {
    QString name;
    QString russian;
    QString what;
    std::function<int(Database&, QTextStream&, QTextStream&)> run;
};

const std::vector<DbAction>& dbActions() {
    // Built once as a function-local static, so the DbAction pointers that Options keeps stay
    // valid for the whole program.
    static const std::vector<DbAction> actions = {
        {QStringLiteral("check"), QStringLiteral("проверка"),
         QStringLiteral("сравнить базу с тем, что нужно этой сборке (ничего не меняет)"), check},
        {QStringLiteral("upgrade"), QStringLiteral("обновление"),
         QStringLiteral("создать собственные таблицы программы, права и индексы (одной "
                        "транзакцией) и записать версию схемы"),
         upgrade},
    };
    return actions;
}

struct Options {
    const DbAction* action = nullptr;
    ConnectionSettings connection;
};

// The first argument names the action, in English or Russian; the rest must be --db or --server
// pairs, and a repeated option keeps its last value. For example, ["проверка", "--db", "x"]
// selects check with database x.
Options readOptions(const QStringList& args) {
    Options o;
    if (args.isEmpty())
        throw DbFailure{
            QStringLiteral("Не указано действие: check или upgrade (sdelka db --help).")};
    for (const DbAction& a : dbActions()) {
        if (args.front() == a.name || args.front() == a.russian)
            o.action = &a;
    }
    if (!o.action)
        throw DbFailure{
            QStringLiteral("Неизвестное действие «%1» (sdelka db --help).").arg(args.front())};
    // Takes the defaults first, so options only override the fields they name.
    o.connection = exportConnection();
    for (int i = 1; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option != QLatin1String("--db") && option != QLatin1String("--server"))
            throw DbFailure{QStringLiteral("Неизвестный параметр %1.").arg(option)};
        if (i + 1 >= args.size())
            throw DbFailure{QStringLiteral("У параметра %1 нет значения.").arg(option)};
        (option == QLatin1String("--db") ? o.connection.database : o.connection.server) = args[++i];
    }
    return o;
}

} // namespace

QString upgradeScriptPath() {
    return QStringLiteral(":/sdelka/db/upgrade.sql");
}

QStringList dbUsageLines() {
    QStringList lines;
    for (const DbAction& a : dbActions())
        lines << QStringLiteral("sdelka db %1 [--db БАЗА --server СЕРВЕР]").arg(a.name);
    return lines;
}

QString dbHelp() {
    QString text = QStringLiteral(
        "sdelka db ДЕЙСТВИЕ [--db БАЗА --server СЕРВЕР]\n"
        "Подключение по умолчанию: PGHOST, PGDATABASE, PGUSER, PGPASSWORD, PGPORT, .pgpass.\n"
        "Действия:\n");
    for (const DbAction& a : dbActions())
        text += QStringLiteral("  %1 (%2): %3\n").arg(a.name, a.russian, a.what);
    text += QStringLiteral(
        "Код выхода check: 0 — всё обязательное на месте, 1 — чего-то обязательного нет.\n"
        "Код выхода upgrade: 0 — выполнено, 1 — отказ или ошибка (база не изменена).\n"
        "Код выхода 2: неверные параметры или нет подключения к БД.\n");
    return text;
}

int runDb(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // --help anywhere wins, even after an action or as an option's value.
    if (arguments.contains(QStringLiteral("--help"))) {
        out << dbHelp();
        return 0;
    }
    try {
        const Options o = readOptions(arguments);
        Database db;
        try {
            db.open(o.connection);
        } catch (const DatabaseError& e) {
            // Rewrapped so that a failed open exits with 2 rather than reaching the generic
            // DatabaseError handler below.
            throw DbFailure{QStringLiteral("Нет подключения к БД: %1").arg(e.text().simplified())};
        }
        out << QStringLiteral(
                   "База %1 на сервере %2, пользователь %3; сборка знает версию схемы %4.")
                   .arg(o.connection.database, o.connection.server, o.connection.user)
                   .arg(schema::BuildSchemaVersion)
            << Qt::endl;
        // The action's own result becomes the exit code.
        return o.action->run(db, out, err);
    } catch (const DbFailure& failure) {
        err << failure.text << Qt::endl;
        return failure.code;
    } catch (const ScriptError& e) {
        err << e.text << Qt::endl;
        return 1;
    } catch (const DatabaseError& e) {
        // The check could not be finished (a right missing, the server gone).
        err << QStringLiteral("Ошибка БД: %1").arg(e.text().simplified()) << Qt::endl;
        // A DatabaseError that escapes an action means the action could not finish, so it exits 2.
        return 2;
    }
}

} // namespace sdelka
