/*
 * Builds and fills throwaway PostgreSQL databases for benchmarks and times the export command
 * against them. benchDatabase keeps one BenchDatabase per name in a static registry, so a fill
 * runs once however many benchmarks share it, and releaseBenchDatabases destroys them all, each
 * destructor dropping its database. Schema changes and bulk rows go through superuserExec as the
 * postgres user on a short-lived connection of their own. The program's Database and TDataModule6
 * reach the same database through their own session, and driverConnection adds a Qt-driver session
 * for the bare statements the program is compared with.
 */
#include "bench_data.h"

#include "app/export_command.h"
#include "bench_checks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <stdexcept>

namespace sdelka::bench {

QString benchHost() {
    // Empty when the variable is unset; the same host serves the superuser connections, the
    // program's Database and the export command.
    return qEnvironmentVariable("SDELKA_BENCH_HOST");
}

namespace {
std::map<QString, std::unique_ptr<BenchDatabase>>& registry() {
    static std::map<QString, std::unique_ptr<BenchDatabase>> databases;
    return databases;
}
} // namespace

BenchDatabase& benchDatabase(const QString& name, const std::function<void(BenchDatabase&)>& fill) {
    // operator[] leaves an empty slot for a new name; if the constructor throws, the slot stays
    // empty and the next call tries again.
    auto& slot = registry()[name];
    if (!slot) {
        slot = std::make_unique<BenchDatabase>(name);
        // fill runs only here, once the slot holds the database, so it sees the database already
        // created and connected.
        fill(*slot);
    }
    return *slot;
}

void releaseBenchDatabases() {
    // Clearing destroys every BenchDatabase, and each destructor drops its database on the server.
    registry().clear();
}

namespace {

void superuserExec(const QString& database, const QString& sql) {
    // A name per database, so admin connections to "postgres" and to a benchmark database are
    // separate entries in Qt's connection registry.
    const QString name = QStringLiteral("bench-admin-") + database;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(benchHost());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(database);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error(
                (sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        db.close();
    }
    // Called after the block has ended and no handle to the connection is left, as Qt's
    // removeDatabase expects.
    QSqlDatabase::removeDatabase(name);
}

QString driverName(const ConnectionSettings& s) {
    // Server "h", port 5432 and database "b1" give "bench-driver-h-5432-b1", so each database
    // reached at each address gets its own driver connection.
    return QStringLiteral("bench-driver-%1-%2-%3").arg(s.server).arg(s.port).arg(s.database);
}

} // namespace

QSqlDatabase openDriverConnection(const QString& name, const ConnectionSettings& s) {
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    connection.setHostName(s.server);
    connection.setPort(s.port);
    connection.setDatabaseName(s.database);
    connection.setUserName(s.user);
    connection.setPassword(s.password);
    connection.setConnectOptions(QStringLiteral("sslmode=%1").arg(s.sslMode));
    if (!connection.open())
        throw std::runtime_error(connection.lastError().text().toStdString());
    return connection;
}

QSqlDatabase driverConnection(Database& db) {
    const ConnectionSettings& s = db.settings();
    const QString name = driverName(s);
    // An existing connection is returned as it is, so the session settings below are made once per
    // name.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase connection = openDriverConnection(name, s);
    QSqlQuery q(connection);
    // set_config with false as its last argument keeps the value for the whole session, not only
    // the transaction. work_mem is raised only when below 16 MB: a server value of 4MB becomes
    // 16MB, one of 64MB is kept.
    if (!q.exec(QStringLiteral(
            "select set_config('DateStyle', 'ISO, DMY', false), set_config('jit', 'off', false), "
            "set_config('work_mem', case when pg_size_bytes(current_setting('work_mem'))<16*1024*"
            "1024 then '16MB' else current_setting('work_mem') end, false)")))
        throw std::runtime_error(q.lastError().text().toStdString());
    return connection;
}

BenchDatabase::BenchDatabase(const QString& name) : name_(name) {
    // "with (force)" ends any session still connected to a database of that name, so such a
    // session can't block the drop.
    superuserExec(QStringLiteral("postgres"),
                  QStringLiteral("drop database if exists %1 with (force)").arg(name));
    // The copy is made from the template named by SDELKA_BENCH_TEMPLATE, or sdelka_template when
    // that is unset.
    superuserExec(QStringLiteral("postgres"),
                  QStringLiteral("create database %1 template %2")
                      .arg(name, qEnvironmentVariable("SDELKA_BENCH_TEMPLATE",
                                                      QStringLiteral("sdelka_template"))));
    // Generated rows are not history: millions of them would be journalled one by one and slow
    // every fill. A benchmark that measures the journal turns it on after its fill.
    setJournal(false);
    // Only the database name and host are set; every other setting keeps ConnectionSettings'
    // default. dm_ is built on *db_ after it opened.
    db_ = std::make_unique<Database>();
    ConnectionSettings s;
    s.database = name;
    s.server = benchHost();
    db_->open(s);
    dm_ = std::make_unique<TDataModule6>(*db_);
}

BenchDatabase::~BenchDatabase() {
    // The driver connection is found by the name driverConnection gave it; database(driver, false)
    // fetches it without opening it again before it is closed and removed.
    if (const QString driver = driverName(db_->settings()); QSqlDatabase::contains(driver)) {
        QSqlDatabase::database(driver, false).close();
        QSqlDatabase::removeDatabase(driver);
    }
    // dm_ goes before db_, the reverse of construction, since it was built on *db_.
    dm_.reset();
    db_.reset();
    superuserExec(QStringLiteral("postgres"),
                  QStringLiteral("drop database if exists %1 with (force)").arg(name_));
}

ConnectionSettings BenchDatabase::settingsThrough(const QString& server, int port) const {
    ConnectionSettings s;
    s.database = name_;
    s.server = server;
    s.port = port;
    return s;
}

void BenchDatabase::exec(const QString& sql) {
    // Runs on a connection of its own as postgres, outside the program's Database session.
    superuserExec(name_, sql);
}

void BenchDatabase::enableJournal() {
    setJournal(true);
}

void BenchDatabase::setJournal(bool on) {
    // Every table carrying a trigger named sdelka_journal is altered. Qt's arg fills %1 with
    // enable or disable, while %s is left for PostgreSQL's format to fill with the table name.
    exec(QStringLiteral("do $$ declare t regclass; begin for t in select tgrelid::regclass from "
                        "pg_trigger where tgname='sdelka_journal' loop execute format('alter "
                        "table %s %1 trigger sdelka_journal', t); end loop; end $$;")
             .arg(on ? QStringLiteral("enable") : QStringLiteral("disable")));
}

void BenchDatabase::seedCatalog(int workers) {
    // With workers 300 this gives persons 1..300, products 1..40 in group 50, operation types
    // 1..8, and 320 operations whose id is product * 10 + type, so product 3, type 5 is 35. No
    // operation id exceeds 408, so each gets a norm priced 1 + id % 7 (35 gives 1).
    exec(QStringLiteral(
             "insert into cmn_classifier.item(id, id_level, s_code, s_caption, b_excluded) values "
             "(50, 2, '50', 'Мебель', 0);"
             "insert into accounts_dep.person(id, fio, s_staffpos_hl) select g, 'Рабочий ' || g, "
             "'Сборщик' from generate_series(1, %1) g;"
             "insert into cmn_gds_and_srv.gds_and_srv(id, s_caption, s_description, id_msm_bs, "
             "massa, id_class_item) select g, 'Изделие ' || g, '', 6, 1, 50 "
             "from generate_series(1, 40) g;"
             "insert into accounts_dep.vid_oper(id, vid) select g, 'Операция ' || g "
             "from generate_series(1, 8) g;"
             "insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new) "
             "select p * 10 + v, v, v % 2, p, 1 from generate_series(1, 40) p, "
             "generate_series(1, 8) v;"
             "insert into accounts_dep.norm(o_id, norma, prize, price) "
             "select id, 10, 0, 1 + id % 7 from accounts_dep.oper where id < 7777;")
             .arg(workers));
}

void BenchDatabase::addDays(const QDate& lastDay, int days, int perDay) {
    // Row n of a day goes to worker 1 + (n * 7) % 300, product 1 + n % 40 and operation product *
    // 10 + 1 + n % 8, ids seedCatalog made; n = 5 gives worker 36, product 6, operation 66, shift
    // 2. Every third n is marked 'ok'. days = 3 ending on the 10th fills the 8th, 9th and 10th,
    // days * perDay rows in all; analyze refreshes the planner's statistics after the load.
    exec(QStringLiteral(
             "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
             "color, time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, "
             "id_cons_use) "
             "select 1 + (n * 7) % 300, p, p * 10 + 1 + n % 8, 2.5, 10, 0, d, 1 + n % 4, 0, "
             "1 + n % 8, d, case when n % 3 = 0 then 'ok' else 'no' end, 0, 0, 0, 0, 0, 0 "
             "from generate_series(date '%1' - %2 + 1, date '%1', interval '1 day') d, "
             "generate_series(1, %3) n, lateral (select 1 + n % 40 as p) prod "
             // Positions are entered day by day, so a day's rows lie together in the table.
             "order by d, n;"
             "analyze accounts_dep.smena;")
             .arg(lastDay.toString(Qt::ISODate))
             .arg(days)
             .arg(perDay));
}

void BenchDatabase::addMonth(int month, int year, int workers) {
    // Only Monday to Friday count, and only the first 22 of them, found by counting weekdays from
    // the first of the month up to each day. A month with 23 weekdays and 300 workers gives 22 *
    // 300 * 4 = 26400 rows; worker w always uses operation type 1 of product 1 + w % 40.
    exec(QStringLiteral(
             "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
             "color, time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, "
             "id_cons_use) "
             "select w, 1 + w % 40, (1 + w % 40) * 10 + 1, 2.5, 10, 0, d, s, 0, 1 + (w + s) % 8, "
             "d, 'no', 0, 0, 0, 0, 0, 0 "
             "from generate_series(make_date(%2, %1, 1), make_date(%2, %1, 1) + interval '1 month' "
             "- interval '1 day', interval '1 day') d, generate_series(1, %3) w, "
             "generate_series(1, 4) s where extract(isodow from d) < 6 "
             "and d < make_date(%2, %1, 1) + 31 and "
             "(select count(*) from generate_series(make_date(%2, %1, 1), d, interval '1 day') x "
             "where extract(isodow from x) < 6) <= 22;"
             "analyze accounts_dep.smena;")
             .arg(month)
             .arg(year)
             .arg(workers));
}

void BenchDatabase::fillWithoutIndexes(const QString& table, const std::function<void()>& fill) {
    // table is "schema.table"; unique indexes are left in place, so uniqueness still holds while
    // fill runs.
    const QString where =
        QStringLiteral("schemaname||'.'||tablename='%1' and indexdef not like 'CREATE UNIQUE%'")
            .arg(table);
    // The definitions are saved into a table on the server before the drops, so the same CREATE
    // INDEX statements can be replayed afterwards.
    exec(QStringLiteral("create table public.bench_saved_indexes as select schemaname, "
                        "indexname, indexdef from pg_indexes where %1;"
                        "do $$ declare i record; begin for i in select schemaname, indexname "
                        "from public.bench_saved_indexes loop execute 'drop index ' || "
                        "quote_ident(i.schemaname) || '.' || quote_ident(i.indexname); end "
                        "loop; end $$;")
             .arg(where));
    fill();
    // Each saved definition is run again, then the save table is dropped so the next call can
    // create it anew.
    exec(QStringLiteral(
        "do $$ declare i record; begin for i in select indexdef from public.bench_saved_indexes "
        "loop execute i.indexdef; end loop; end $$;"
        "drop table public.bench_saved_indexes;"));
}

void timeExportCommand(benchmark::State& state, const QString& kind, const QString& database,
                       const QString& suffix, int month, int year,
                       const std::function<void(const QString& file)>& check) {
    // The directory and the file in it are removed when dir goes out of scope, after check has
    // run.
    QTemporaryDir dir;
    const QString file = dir.filePath(kind + QLatin1Char('.') + suffix);
    // The month is padded to two digits, so month 3 is written "03" before the year.
    const QStringList args = {kind,
                              QStringLiteral("--month"),
                              QStringLiteral("%1.%2").arg(month, 2, 10, QLatin1Char('0')).arg(year),
                              QStringLiteral("--out"),
                              file,
                              QStringLiteral("--db"),
                              database,
                              QStringLiteral("--server"),
                              benchHost()};
    QString said;
    // Both streams write into said, so the failure message carries everything the command printed.
    QTextStream out(&said), err(&said);
    for (auto _ : state) {
        // Each run writes the file anew; the last one is kept for the check.
        QFile::remove(file);
        if (!verified(state, runExport(args, out, err) == 0 && written(file),
                      "sdelka export failed: " + said.toStdString()))
            break;
    }
    // check only gets a file when every run succeeded.
    if (!state.error_occurred())
        check(file);
}

PositionValues savedPosition(long n, const QDate& day) {
    // n = 0 gives worker 1, product 1, operation 11, shift 1, colour 1; n = 301 gives worker 2,
    // product 22, operation 222, shift 2. Colours start at 1, while addDays and addMonth write
    // colour 0.
    PositionValues p;
    p.workerId = 1 + int(n % 300);
    p.productId = 1 + int(n % 40);
    p.operationId = p.productId * 10 + 1 + int((n / 300) % 8);
    p.price = *Price::parse(u"2.5");
    p.pieces = Quantity::fromInt(10);
    p.rejects = 1;
    p.day = day;
    p.shift = 1 + int(n % 4);
    p.colour = 1 + int(n / 2400);
    p.hours = 3;
    return p;
}

} // namespace sdelka::bench
