// The printed reports of the summary reports screen on a year of a 300-worker shop: each report's
// query against one plain grouped select of the bare sums behind its lines, and its pages
// against its query.
#include "bench_checks.h"
#include "comparisons.h"
#include "report_data.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <optional>

#include <string>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::report_data;

namespace {

// The reports and periods measured: the four over the year, the detailed one by workers over
// the month.
struct Case {
    int report;
    int period;
};
// Each case becomes one argument pair for all three benchmarks and two comparison lines below, so
// adding an entry here adds its runs and its comparisons together.
const Case Cases[] = {{ByWorkers, WholeYear},
                      {ByProducts, WholeYear},
                      {DetailByWorkers, WholeYear},
                      {DetailByProducts, WholeYear},
                      {DetailByWorkers, OneMonth}};

// Hands every benchmark each case as the pair (report, period), so every benchmark here runs once
// per entry of Cases.
void addCases(benchmark::internal::Benchmark* b) {
    for (const Case& c : Cases)
        b->Args({c.report, c.period});
}

void reportPlainSelect(benchmark::State& state) {
    guarded(state, [&] {
        const int report = int(state.range(0));
        const int period = int(state.range(1));
        const Report& r = reports().at(std::size_t(report));
        // The select is prepared once, outside the loop, so only the reading of its rows is timed.
        QSqlQuery query = plainQuery(reportTable().db(), r, Periods[period]);
        QStringList columns;
        Rows rows;
        for (auto _ : state) {
            rows = readPlain(query, columns);
            if (!verified(state, !rows.empty(), "the plain select read no rows"))
                break;
        }
        // The sums come from the last run's rows only; a zero total in the first compared field
        // marks a select that read rows but summed nothing.
        const Sums sums = plainSums(r, columns, rows);
        verified(state, !total(sums, r.compared.front().field).isZero(),
                 "the plain select's " + r.compared.front().field.toStdString() + " are zero");
        state.counters["rows"] = double(rows.size());
    });
}
BENCHMARK(reportPlainSelect)->Apply(addCases)->Unit(benchmark::kMillisecond)->UseRealTime();

void reportQuery(benchmark::State& state) {
    guarded(state, [&] {
        const int report = int(state.range(0));
        const int period = int(state.range(1));
        // Left empty if no iteration ran, so the early return below skips the sum check instead of
        // reading a report never loaded.
        std::optional<LoadedReport> loaded;
        for (auto _ : state) {
            // Emplacing replaces the previous run's report, so each iteration times a fresh load
            // and the last one is kept for the checks.
            loaded.emplace(reportOf(report, period));
            if (!verified(state, readAll(loaded->rows()) > 0, "the report's query read no rows"))
                break;
        }
        if (!loaded)
            return;
        checkReportSums(state, *loaded, report, period);
        state.counters["rows"] = loaded->rows().recordCount();
    });
}
BENCHMARK(reportQuery)->Apply(addCases)->Unit(benchmark::kMillisecond)->UseRealTime();

void reportPages(benchmark::State& state) {
    guarded(state, [&] {
        const int report = int(state.range(0));
        const int period = int(state.range(1));
        // Loaded once before the loop, so only the building of pages from the same rows is timed.
        const LoadedReport loaded = reportOf(report, period);
        std::vector<report::Page> pages;
        for (auto _ : state) {
            pages = loaded.pages();
            if (!verified(state, loaded.rows().recordCount() > 0 && !pages.empty(),
                          "the report has no rows"))
                break;
        }
        // The pages' footer totals must match the expected sums of this report and period, not
        // just be present.
        const auto difference = footerDifference(pages, reports().at(std::size_t(report)),
                                                 expectedSums(report, period));
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["pages"] = double(pages.size());
    });
}
BENCHMARK(reportPages)->Apply(addCases)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two lines per case: the query against the plain select, the pages against the query.
[[maybe_unused]] const bool caseLines = [] {
    for (const Case& c : Cases) {
        // Matches the suffix the benchmark library gives an argument pair, e.g. report 1 over
        // period 0 gives "/1/0", so the names below find their runs.
        const std::string args = QStringLiteral("/%1/%2").arg(c.report).arg(c.period).toStdString();
        const std::string what = std::string("report ") + reports()[std::size_t(c.report)].name +
                                 ", 300 workers, " + PeriodNames[c.period];
        comparisons().push_back({what + ": query vs the plain select of its sums",
                                 "reportPlainSelect" + args, "reportQuery" + args, 3});
        comparisons().push_back(
            {what + ": pages built vs the query", "reportQuery" + args, "reportPages" + args, 1});
    }
    // The lambda runs during static initialization, so both lines per case are in comparisons()
    // before any benchmark runs; the bool exists only to force that call.
    return true;
}();

} // namespace
