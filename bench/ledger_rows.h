// The rows a rebuild of the hours ledger leaves, and the check that every way of rebuilding a
// month leaves the same rows as the program's rebuild.
#pragma once

#include "data/data_module.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace sdelka::bench {

// The month's ledger rows that `which` selects ("smena>0", "smena=0"), each as one line of its
// values without its id, in a fixed order: what two rebuilds of the same positions or entries
// must both leave.
using LedgerRows = std::vector<QString>;
LedgerRows ledgerRows(TDataModule6& dm, const QString& which, int month, int year);

// What each way of rebuilding a month left, once it ran.
class RebuiltLedgers {
public:
    // Keeps the rows a way left and stops the benchmark when it left none, or rows that differ
    // from those of a way kept before.
    void keep(benchmark::State& state, const std::string& way, LedgerRows rows);
    bool has(const std::string& way) const { return rows_.count(way) > 0; }

private:
    std::map<std::string, LedgerRows> rows_;
};

// A month of the ledger rebuilt by the bare set-based statements that give the same rows, in one
// transaction: the month's rows deleted, then inserted from one grouped select. Both are
// prepared once and bound to the values whose placeholders they hold.
class BareRebuild {
public:
    BareRebuild(Database& db, const QString& remove, const QString& insert,
                const QVariantMap& params);
    BareRebuild(BareRebuild&&) = default;
    void run();

private:
    Database* db_;
    QSqlQuery remove_;
    QSqlQuery insert_;
};

// The day columns of a month of that many days, "d1, d2, ...", and the sum of each day's cell
// in the same order: `sum` with %1 the day as a date literal, compared with the row's date (an
// equality is cheaper than taking the day out of every date 31 times over).
QString dayColumnList(int days);
QString daySumList(const QDate& first, int days, const QString& sum);

} // namespace sdelka::bench
