// The spreadsheet of the summary reports screen: the year's output of every kind, against the
// plain select of its sums.
#include "bench_checks.h"
#include "comparisons.h"
#include "report_data.h"
#include "reports/report_statements.h"
#include "spreadsheet/spreadsheet_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::report_data;

namespace {

// The spreadsheet of the summary reports screen: the year's output of every kind.
void exportOutputSpreadsheet(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = reportTable().db();
        const ReportPeriod& year = Periods[WholeYear];
        // The statement the spreadsheet is written from gives the sums of the plain select.
        DataSet output(db, QStringLiteral("XLS_Rep"), sql::XLS_Rep);
        output.setParam(QStringLiteral("data1"), year.from.startOfDay());
        output.setParam(QStringLiteral("data2"), year.to.startOfDay());
        output.open();
        const Report& products = reports()[ByProducts];
        const auto difference = sumsDifference(reportSums(products, output, products.key),
                                               expectedSums(ByProducts, WholeYear));
        if (!verified(state, !difference, "the spreadsheet's rows: " + difference.value_or("")))
            return;
        QTemporaryDir dir;
        qputenv("SDELKA_EXPORT_DIR", dir.path().toUtf8());
        qputenv("SDELKA_NO_OPEN", "1");
        SpreadsheetWriter writer;
        for (auto _ : state) {
            int done = 0;
            int total = 0;
            const ExportResult result =
                exportOutput(db, writer, year, OutputKind::All, [&](int d, int t) {
                    done = d;
                    total = t;
                });
            if (!verified(state,
                          result.started && result.errors.empty() && written(result.savedPath),
                          "the spreadsheet was not written") ||
                !verified(state, total == output.recordCount() && done == total && total > 0,
                          "the spreadsheet has " + std::to_string(done) + " of " +
                              std::to_string(output.recordCount()) + " rows"))
                break;
            QFile::remove(result.savedPath);
        }
        state.counters["rows"] = output.recordCount();
    });
}
BENCHMARK(exportOutputSpreadsheet)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison spreadsheet{
    {"spreadsheet of the summary reports, a year of about 2,000,000 positions, "
     "every kind: export vs the plain select of its sums",
     "reportPlainSelect/1/0", "exportOutputSpreadsheet", 3}};

} // namespace
