// The printed reports as PDF files: the report by workers of the year, a hundred pages and more,
// against its query; and `sdelka export` of a month's detailed report by workers against the
// same file written the screen's way, whose text it must repeat page for page.
#include "bench_checks.h"
#include "bench_data.h"
#include "comparisons.h"
#include "file_contents.h"
#include "report_data.h"
#include "reports/report_output.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::report_data;

namespace {

// The report by workers of the year as a PDF file: its pages built and written. Counts the
// pages and the time of the report's query (opened and every field read) it was built from.
void reportPdf(benchmark::State& state) {
    guarded(state, [&] {
        QElapsedTimer query;
        query.start();
        const LoadedReport loaded = reportOf(ByWorkers, WholeYear);
        readAll(loaded.rows());
        state.counters["query_ms"] = double(query.nsecsElapsed()) / 1e6;
        checkReportSums(state, loaded, ByWorkers, WholeYear);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("workers.pdf"));
        std::vector<report::Page> pages;
        for (auto _ : state) {
            pages = loaded.pages();
            const bool pdf = report::writePdf(pages, loaded.layout().landscape, file).isEmpty();
            if (!verified(state, pdf && written(file), "the PDF was not written") ||
                !verified(state, pages.size() >= 100,
                          "the PDF has " + std::to_string(pages.size()) + " pages, not 100"))
                break;
            QFile::remove(file);
        }
        const auto difference =
            footerDifference(pages, reports()[ByWorkers], expectedSums(ByWorkers, WholeYear));
        verified(state, !difference, difference.value_or(std::string()));
        state.counters["pages"] = double(pages.size());
    });
}
BENCHMARK(reportPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison pdf{
    {"PDF of the report by workers, a year of about 2,000,000 positions (100 pages and "
     "more): pages built and written vs the report's query",
     "reportQuery/0/0", "reportPdf", 2}};

// The month's detailed report by workers as a PDF: from the command line, which also connects
// and puts the file in place, and the screen's way: the report loaded as its button loads it,
// its pages built and written. Both files must read back as the same pages of the same text.

// The screen's way, once: whether the file was written; the count of its pages.
bool writeDetailAsScreen(PeriodReport& form, const QString& file, std::size_t& pages) {
    const Report& r = reports()[DetailByWorkers];
    const LoadedReport loaded = form.load(Periods[OneMonth], OutputKind::All, r.title);
    const std::vector<report::Page> built = loaded.pages();
    pages = built.size();
    return report::writePdf(built, loaded.layout().landscape, file).isEmpty() && written(file) &&
           loaded.rows().recordCount() > 0;
}

// What the screen's way wrote, read back.
Reference<PdfText>& detailFromScreen() {
    static Reference<PdfText> text;
    return text;
}

void exportWorkersDetailFromScreen(benchmark::State& state) {
    guarded(state, [&] {
        const auto form = reports()[DetailByWorkers].make(reportTable().db());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("detail.pdf"));
        std::size_t pages = 0;
        for (auto _ : state) {
            // Each run writes the file anew; the last one is read back afterwards.
            QFile::remove(file);
            if (!verified(state, writeDetailAsScreen(*form, file, pages),
                          "the screen wrote no PDF"))
                break;
        }
        if (!state.error_occurred())
            detailFromScreen().keep(readPdfText(file));
        state.counters["pages"] = double(pages);
    });
}
BENCHMARK(exportWorkersDetailFromScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void exportWorkersDetailFromCommand(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = reportTable().db();
        timeExportCommand(
            state, QStringLiteral("workers-detail"), QStringLiteral("bench_reports"),
            QStringLiteral("pdf"), Month, Year, [&](const QString& file) {
                const PdfText& expected = detailFromScreen().get([&] {
                    QTemporaryDir dir;
                    const QString screen = dir.filePath(QStringLiteral("detail.pdf"));
                    std::size_t pages = 0;
                    if (!writeDetailAsScreen(*reports()[DetailByWorkers].make(db), screen, pages))
                        throw std::runtime_error("the screen wrote no PDF");
                    return readPdfText(screen);
                });
                const auto difference = pdfDifference(expected, readPdfText(file));
                verified(state, !difference,
                         "sdelka export's PDF differs from the screen's: " +
                             difference.value_or(std::string()));
            });
    });
}
BENCHMARK(exportWorkersDetailFromCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison commandLine{{"sdelka export of the detailed report by workers (PDF) vs the "
                           "screen's way, a month of 300 workers",
                           "exportWorkersDetailFromScreen", "exportWorkersDetailFromCommand", 1.5}};

} // namespace
