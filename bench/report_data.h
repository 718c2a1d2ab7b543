// The table the summary reports' benchmarks share: a year of a 300-worker shop, about 2,000,000
// positions and the year's household works and average piecework; the reports measured on it,
// and what each of them must add up to by one plain grouped select of the bare sums behind its
// lines.
#pragma once

#include "bench_data.h"
#include "core/money.h"
#include "reports/report_builder.h"
#include "reports/report_forms.h"
#include "reports/summary_reports.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sdelka::bench::report_data {

constexpr int Year = 2026;
constexpr int Month = 3;
constexpr int Workers = 300;

inline const ReportPeriod Periods[] = {
    {QDate(Year, 1, 1), QDate(Year + 1, 1, 1)},
    {QDate(Year, Month, 1), QDate(Year, Month, 1).addMonths(1)},
};
inline const char* const PeriodNames[] = {"a year of about 2,000,000 positions",
                                          "a month of it, about 2,000,000 positions in the table"};
enum PeriodIndex { WholeYear = 0, OneMonth = 1 };

BenchDatabase& reportTable();

using Number = Fixed<6>;

// How a compared field of a report adds up to the sums of its key (a worker or a group):
// summed over the key's rows; the same on each of its rows and taken once; the same on each
// row of an inner section and taken once per section; the same on every row of the report,
// equal to the sum of the field over all keys of the plain select.
enum class Sum { Rows, Once, Section, All };

struct Compared {
    QString field;
    Sum how;
};

// A report as the screen prints it and what it must add up to. The plain select gives the bare
// sums behind the report's lines, each row under its key (a worker or a group), its columns
// named after the fields whose sums per key they add up to.
struct Report {
    const char* name;
    QString title;
    std::unique_ptr<PeriodReport> (*make)(Database&);
    QString key;
    std::vector<Compared> compared;
    QString plainSelect;
    // The sums the report's footer must print, in its formats.
    std::vector<std::pair<QString, report::Format>> footer;
};

// The four reports of the screen, in the order of ReportIndex.
const std::vector<Report>& reports();
enum ReportIndex { ByWorkers = 0, ByProducts = 1, DetailByWorkers = 2, DetailByProducts = 3 };

// What a report adds up to: per key the compared fields, and the report-wide ones.
struct Sums {
    std::map<QString, std::map<QString, Number>> byKey;
    std::map<QString, Number> whole;
};

using Rows = std::vector<std::vector<QVariant>>;

// The plain select of a report over a period, prepared and bound.
QSqlQuery plainQuery(Database& db, const Report& r, const ReportPeriod& period);
// Runs the plain select and holds its rows as they came, with its column names.
Rows readPlain(QSqlQuery& query, QStringList& columns);
// The sums of the plain select's rows per key.
Sums plainSums(const Report& r, const QStringList& columns, const Rows& rows);
// The plain select's sums of a report and period, selected once.
const Sums& expectedSums(int report, int period);
// The sums of a report's rows per key, an inner section (for Sum::Section) told by its field.
Sums reportSums(const Report& r, const DataSet& rows, const QString& section);
// The first sum in which the report differs from the plain select.
std::optional<std::string> sumsDifference(const Sums& report, const Sums& expected);
// A field's sum over all keys of the plain select, or its report-wide value.
Number total(const Sums& sums, const QString& field);
// The report's footer on its last page prints the totals of the plain select.
std::optional<std::string> footerDifference(const std::vector<report::Page>& pages, const Report& r,
                                            const Sums& expected);
// Reads every field of every row, as a caller going through the whole report does; the count
// of fields that hold a value.
int readAll(const DataSet& set);
// A report of a case read for its period, all kinds, titled as the screen titles it.
LoadedReport reportOf(int report, int period);
// Stops the benchmark when the report's rows do not add up to the plain select's sums.
void checkReportSums(benchmark::State& state, const LoadedReport& loaded, int report, int period);

} // namespace sdelka::bench::report_data
