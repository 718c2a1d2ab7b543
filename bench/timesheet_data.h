// The table the month timesheets' benchmarks share: 2,000,000 positions with one month fully
// entered, the household works and average piecework of every worker in that month and the one
// before, and the hours ledger of both built; and the reading of its sums.
#pragma once

#include "bench_data.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace sdelka::bench::timesheet_data {

// The month the timesheets show and its workers.
constexpr int Month = 3;
constexpr int Year = 2027;
constexpr int Workers = 300;

BenchDatabase& timesheetTable();

// The 31 day columns, "d1" to "d31", each after the prefix.
QStringList dayColumns(const QString& prefix);
// The 31 day sums of ledger rows h: "sum(h.d1) as d1, ...".
QString daySums();

using Rows = std::vector<std::vector<QVariant>>;

// Runs the plain select and holds its rows as they came.
Rows readSums(QSqlQuery& query);

// A select of the month's sums, prepared and bound to the month: its days (:first, :next), its
// number and year (:month, :year) and the kind of entries (:kind) where it has them. Numeric
// sums come as the server's exact text, as the program reads them.
QSqlQuery monthQuery(Database& db, const QString& sql, int kind = 0);

// Reads every field of every row, as the grid does when it shows the timesheet; the count of
// fields that hold a value.
int readAll(const DataSet& set);

} // namespace sdelka::bench::timesheet_data
