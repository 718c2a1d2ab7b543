// The spreadsheet of the summary reports screen: the year's output of every kind, against the
// plain select of its sums. Its statement's rows must add up to those sums, and the file must
// hold those rows cell by cell.
#include "bench_checks.h"
#include "comparisons.h"
#include "file_contents.h"
#include "report_data.h"
#include "reports/report_statements.h"
#include "spreadsheet/spreadsheet_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::report_data;

namespace {

// The cells the spreadsheet of the output must hold, from the rows of its statement: the heading
// in bold text, then per row the group, the operation (with its primer or colour), the kind of
// product, the mass and the pieces to the nearest whole one.
XlsxCells outputCells(const DataSet& rows) {
    XlsxCells cells;
    const auto text = [&cells](int row, int column, const QString& value, bool heading) {
        cells[{row, column}] = {false, value, heading ? QStringLiteral("@") : QString(), heading};
    };
    const auto number = [&cells](int row, int column, double value) {
        cells[{row, column}] = {true, QString::number(value, 'g', 17), QString(), false};
    };
    const QStringList heading = {QStringLiteral("Наименование"), QStringLiteral("Операция"),
                                 QStringLiteral("Вид продукции"), QStringLiteral("Коробки"),
                                 QStringLiteral("Кол-во")};
    for (int c = 0; c < heading.size(); ++c)
        text(1, c + 1, heading[c], true);
    for (int r = 0; r < rows.recordCount(); ++r) {
        const int line = r + 2;
        text(line, 1, rows.value(r, QStringLiteral("nom")).toString(), false);
        const int colour = rows.value(r, QStringLiteral("color")).toInt();
        const QString operation = rows.value(r, QStringLiteral("vid")).toString();
        text(line, 2,
             colour == 1  ? operation + QStringLiteral(" (грунт)")
             : colour > 1 ? operation + QStringLiteral(" (цвет: %1)").arg(colour)
                          : operation,
             false);
        text(line, 3,
             rows.value(r, QStringLiteral("naimen")).toInt() == 0
                 ? QStringLiteral("Готовая продукция")
                 : QStringLiteral("Заготовки"),
             false);
        const QVariant mass = rows.value(r, QStringLiteral("mass"));
        if (!mass.isNull())
            number(line, 4, mass.toString().toDouble());
        const QVariant pieces = rows.value(r, QStringLiteral("kolvo"));
        if (!pieces.isNull())
            number(line, 5, std::round(pieces.toString().toDouble()));
    }
    return cells;
}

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
        SpreadsheetWriter writer;
        writer.setTarget({dir.path(), {}, false});
        QString saved;
        for (auto _ : state) {
            // Each run saves a new file; the last one is read back afterwards.
            if (!saved.isEmpty())
                QFile::remove(saved);
            int done = 0;
            int total = 0;
            const ExportResult result = exportOutput(*openOutput(db, year, OutputKind::All), writer,
                                                     year, [&](int d, int t) {
                                                         done = d;
                                                         total = t;
                                                     });
            saved = result.savedPath;
            if (!verified(state, result.started && result.errors.empty() && written(saved),
                          "the spreadsheet was not written") ||
                !verified(state, total == output.recordCount() && done == total && total > 0,
                          "the spreadsheet has " + std::to_string(done) + " of " +
                              std::to_string(output.recordCount()) + " rows"))
                break;
        }
        if (state.error_occurred())
            return;
        // The file holds those rows, cell by cell.
        const auto cells = cellsDifference(outputCells(output), readCells(saved));
        verified(state, !cells, "the spreadsheet's cells: " + cells.value_or(std::string()));
        state.counters["rows"] = output.recordCount();
    });
}
BENCHMARK(exportOutputSpreadsheet)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison spreadsheet{
    {"spreadsheet of the summary reports, a year of about 2,000,000 positions, "
     "every kind: export vs the plain select of its sums",
     "reportPlainSelect/1/0", "exportOutputSpreadsheet", 3}};

} // namespace
