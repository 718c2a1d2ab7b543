// A timesheet-sized spreadsheet, 2,000 rows of 36 columns, written through the writer the screens
// use and through libxlsxwriter called directly with the values already converted; both files
// must hold the same cells.
#include "bench_checks.h"
#include "comparisons.h"
#include "file_contents.h"
#include "spreadsheet/spreadsheet_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sdelka;
using namespace sdelka::bench;

namespace {

constexpr int Rows = 2000;
constexpr int Columns = 36;

// One cell as both writers need it: the text and flags the writer takes, and the same value
// already converted for libxlsxwriter, so the direct path's timed loop does no conversion.
struct BenchCell {
    int row;
    int column;
    QString text;
    bool asText;
    bool autoFit;
    bool bold;
    // The same value as a direct caller holds it.
    bool isNumber;
    double number;
    std::string utf8;
};

// A heading row in bold, then per worker: its number, name (fitted), personnel number as text,
// 31 days of hours or a day-off mark, the month's total in bold and a note.
const std::vector<BenchCell>& timesheetCells() {
    // Built once, on the first call, and shared by both benchmarks: 36 heading cells plus 1,999
    // worker rows of 36 cells each, which is the 72,000 reserved.
    static const std::vector<BenchCell> cells = [] {
        std::vector<BenchCell> list;
        list.reserve(std::size_t(Rows) * Columns);
        auto add = [&list](int row, int column, const QString& text, bool asText, bool autoFit,
                           bool bold, bool isNumber) {
            // The decimal comma becomes a point only for the direct value, so "7,5" gives 7.5; the
            // writer still gets "7,5" and converts it itself.
            QString point = text;
            point.replace(QLatin1Char(','), QLatin1Char('.'));
            list.push_back({row, column, text, asText, autoFit, bold, isNumber,
                            isNumber ? point.toDouble() : 0, text.toStdString()});
        };
        for (int c = 1; c <= Columns; ++c)
            add(1, c, QStringLiteral("Графа %1").arg(c), false, false, true, false);
        for (int r = 2; r <= Rows; ++r) {
            add(r, 1, QString::number(r - 1), false, false, false, true);
            add(r, 2, QStringLiteral("Работник %1 Петрович, участок сборки").arg(r), false, true,
                false, false);
            // Zero-padded to six digits, so row 2 gives "000014"; it is kept as text so the
            // leading zeros survive.
            add(r, 3, QStringLiteral("%1").arg(r * 7, 6, 10, QLatin1Char('0')), true, false, false,
                false);
            for (int day = 1; day <= 31; ++day) {
                // A pick of 0 gives the day-off mark, an odd pick gives 8 and an even nonzero pick
                // gives 7,5; for row 2, day 1, (62 + 1) % 7 is 0, so that cell is the mark.
                const int pick = (r * 31 + day) % 7;
                if (pick == 0)
                    add(r, 3 + day, QStringLiteral("В"), false, false, false, false);
                else
                    add(r, 3 + day, pick % 2 ? QStringLiteral("8") : QStringLiteral("7,5"), false,
                        false, false, true);
            }
            // The total is bold and numeric; row 2 gives 150 + 2, so "152,5" and 152.5.
            add(r, 35, QStringLiteral("%1,5").arg(150 + r % 40), false, false, true, true);
            add(r, 36, QStringLiteral("смена %1").arg(r % 4 + 1), false, false, false, false);
        }
        return list;
    }();
    return cells;
}

// Writes the cells with libxlsxwriter alone into the file; whether it was written.
bool writeDirect(const std::vector<BenchCell>& cells, const QString& file) {
    const std::string path = QFile::encodeName(file).toStdString();
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // Index 0 stays null for the default format; the other three are picked by the asText bit (1)
    // and the bold bit (2), so a bold text cell uses formats[3].
    lxw_format* formats[4] = {nullptr, workbook_add_format(workbook), workbook_add_format(workbook),
                              workbook_add_format(workbook)};
    format_set_num_format_index(formats[1], 49);
    format_set_bold(formats[2]);
    format_set_num_format_index(formats[3], 49);
    format_set_bold(formats[3]);
    std::size_t widest = 0;
    for (const BenchCell& c : cells) {
        lxw_format* f = formats[(c.asText ? 1 : 0) | (c.bold ? 2 : 0)];
        if (c.isNumber)
            worksheet_write_number(sheet, lxw_row_t(c.row - 1), lxw_col_t(c.column - 1), c.number,
                                   f);
        else
            worksheet_write_string(sheet, lxw_row_t(c.row - 1), lxw_col_t(c.column - 1),
                                   c.utf8.c_str(), f);
        // The width is counted in UTF-16 units of the original text; only the name column is
        // fitted.
        if (c.autoFit)
            widest = std::max(widest, std::size_t(c.text.size()));
    }
    // Column index 1 is the second column, the one that holds the names; 2 is added to the longest
    // name.
    worksheet_set_column(sheet, 1, 1, double(widest + 2), nullptr);
    // Success needs both a clean close and a file that is not empty.
    return workbook_close(workbook) == LXW_NO_ERROR && QFileInfo(file).size() > 0;
}

// The cells libxlsxwriter wrote, read back: what the writer's file must hold.
Reference<XlsxCells>& directCells() {
    // The direct file's cells, taken as the expected content of the writer's file; whichever
    // benchmark fills it first provides them.
    static Reference<XlsxCells> cells;
    return cells;
}

void spreadsheetLibxlsxwriterDirect(benchmark::State& state) {
    guarded(state, [&] {
        const std::vector<BenchCell>& cells = timesheetCells();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("direct.xlsx"));
        for (auto _ : state) {
            // Each run writes a new file; the last one is read back afterwards.
            QFile::remove(file);
            // On a failed write the loop stops, and the error state also keeps the file from being
            // read back below.
            if (!verified(state, writeDirect(cells, file), "workbook_close wrote no file"))
                break;
        }
        // The file is read back after the timed loop, so the reading is not timed.
        if (!state.error_occurred())
            directCells().keep(readCells(file));
        state.counters["cells"] = double(cells.size());
    });
}
BENCHMARK(spreadsheetLibxlsxwriterDirect)->Unit(benchmark::kMillisecond);

void spreadsheetWriter(benchmark::State& state) {
    guarded(state, [&] {
        const std::vector<BenchCell>& cells = timesheetCells();
        QTemporaryDir dir;
        SpreadsheetWriter writer(QStringLiteral("Табель"));
        writer.setTarget({dir.path(), {}, false});
        QString saved;
        for (auto _ : state) {
            // Each run saves a new file; the last one is read back afterwards.
            if (!saved.isEmpty())
                QFile::remove(saved);
            // Any result other than 1 counts as a failure to open and stops the runs.
            if (!verified(state, writer.OpenWorkbook(QString()) == 1, "OpenWorkbook failed"))
                break;
            // WriteCell takes the column before the row and gets the comma text with the flags, so
            // the writer does its own conversion inside the timed loop.
            for (const BenchCell& c : cells)
                writer.WriteCell(1, c.column, c.row, c.text, c.asText, c.autoFit, c.bold);
            writer.SetVisible(true);
            // The path is taken after SetVisible, and the next run removes this file before it
            // saves again.
            saved = writer.savedPath();
            if (!verified(state, written(saved), "nothing saved"))
                break;
        }
        if (state.error_occurred())
            return;
        // When the direct benchmark has not run, its file is written here into the same temporary
        // folder and read back; a failed write throws.
        const XlsxCells& expected = directCells().get([&] {
            const QString file = dir.filePath(QStringLiteral("direct.xlsx"));
            if (!writeDirect(cells, file))
                throw std::runtime_error("workbook_close wrote no file");
            return readCells(file);
        });
        // The cells are compared one by one, and any difference is added to the error message.
        const auto difference = cellsDifference(expected, readCells(saved));
        verified(state, !difference,
                 "the writer's file differs from libxlsxwriter's: " + difference.value_or(""));
        state.counters["cells"] = double(cells.size());
    });
}
BENCHMARK(spreadsheetWriter)->Unit(benchmark::kMillisecond);

// Pairs the direct benchmark with the writer's for the comparison report.
AddComparison spreadsheet{{"spreadsheet of 2,000 x 36 cells: writer vs libxlsxwriter direct",
                           "spreadsheetLibxlsxwriterDirect", "spreadsheetWriter", 1.5}};

} // namespace
