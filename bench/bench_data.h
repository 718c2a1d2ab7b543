#pragma once

#include "data/data_module.h"
#include "positions/position_store.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace sdelka::bench {

// A benchmark's own database, cloned from the schema template and filled by SQL on the server.
class BenchDatabase {
public:
    // Creates the database (dropping an old one of the same name) with the change history's
    // triggers off, and connects to it.
    explicit BenchDatabase(const QString& name);
    ~BenchDatabase();

    // Runs statements as the superuser.
    void exec(const QString& sql);

    // Turns on the change history's triggers, which a new database has off.
    void enableJournal();

    Database& db() { return *db_; }
    TDataModule6& dm() { return *dm_; }
    const QString& name() const { return name_; }

    // The program's connection settings for this database, reached at `server` and `port`
    // instead of the cluster's socket: a relay in front of the cluster, for a benchmark that
    // connects a second program the way a workstation connects over its network.
    ConnectionSettings settingsThrough(const QString& server, int port) const;

    // Catalog rows: workers 1..workers, one group, products, types and operations with norms.
    void seedCatalog(int workers);
    // Positions of `perDay` per day, spread over the four shifts, on `days` consecutive days
    // ending with `lastDay`.
    void addDays(const QDate& lastDay, int days, int perDay);
    // One position per worker, shift and working day of the month.
    void addMonth(int month, int year, int workers);
    // Drops the secondary indexes of the table, runs `fill` and builds them again from their
    // saved definitions: building an index once over millions of rows is much faster than
    // keeping it up to date row by row, and the table ends with the indexes it had.
    void fillWithoutIndexes(const QString& table, const std::function<void()>& fill);

private:
    void setJournal(bool on);

    QString name_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<TDataModule6> dm_;
};

QString benchHost();

// The same database through Qt's own PostgreSQL driver, its session set as the program sets its
// own (date style, no JIT, the work memory): the bare statements the program's are measured
// against run on it. Opened on first use, closed with its benchmark database.
QSqlDatabase driverConnection(Database& db);
// A connection of Qt's driver under that name, opened with the settings' server, database, user
// and SSL mode.
QSqlDatabase openDriverConnection(const QString& name, const ConnectionSettings& s);

// Times `sdelka export KIND --month MM.YYYY --out FILE` on a benchmark database, run in this
// process as the command runs it; the file must be written each time. The last file is handed
// to `check` afterwards.
void timeExportCommand(benchmark::State& state, const QString& kind, const QString& database,
                       const QString& suffix, int month, int year,
                       const std::function<void(const QString& file)>& check);

// The benchmark database of that name, made and filled by `fill` on first use; all of them
// are dropped by releaseBenchDatabases() before the program ends.
BenchDatabase& benchDatabase(const QString& name, const std::function<void(BenchDatabase&)>& fill);
void releaseBenchDatabases();

// The values of the n-th position a benchmark saves into the day of a table seeded with 300
// workers: another worker, operation or shift each time, and a colour no generated position has,
// so no save is refused as a duplicate.
PositionValues savedPosition(long n, const QDate& day);

} // namespace sdelka::bench
