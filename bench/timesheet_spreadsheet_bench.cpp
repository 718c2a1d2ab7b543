// The month timesheets' spreadsheets: the general timesheet's and the household works by group,
// each against libxlsxwriter called directly with the same cells; and the general timesheet
// written by `sdelka export` against the same export from the screen. Each pair of files must
// hold the same cells.
#include "bench_checks.h"
#include "comparisons.h"
#include "core/calendar.h"
#include "file_contents.h"
#include "timesheet_data.h"
#include "timesheets/group_timesheets.h"
#include "timesheets/month_timesheet.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sdelka;
using namespace sdelka::bench;
using namespace sdelka::bench::timesheet_data;

namespace {

// One cell of a spreadsheet as a direct caller holds it: a number, or a text already in UTF-8,
// with its format as flags (1 text, 2 bold, 4 money with two decimals).
struct SheetCell {
    lxw_row_t row;
    lxw_col_t column;
    bool isNumber;
    double number;
    std::string utf8;
    int format;
};

// A spreadsheet's cells, read once from the rows, and the width of each column fitted to its
// longest text.
struct Sheet {
    int rows = 0;
    std::vector<SheetCell> cells;
    std::map<lxw_col_t, double> widths;
};

// Collects the cells of a sheet as its export writes them.
class SheetCells {
public:
    explicit SheetCells(int rows) { sheet_.rows = rows; }
    void text(int column, int row, const QString& value, int format) {
        if (value.isEmpty())
            return;
        sheet_.cells.push_back(
            {lxw_row_t(row - 1), lxw_col_t(column - 1), false, 0, value.toStdString(), format});
        fit(column, int(std::min<qsizetype>(value.size(), 100)));
    }
    void number(int column, int row, double value, int format) {
        sheet_.cells.push_back(
            {lxw_row_t(row - 1), lxw_col_t(column - 1), true, value, std::string(), format});
    }
    void number(int column, int row, const QVariant& value, int format) {
        if (!value.isNull())
            number(column, row, decimalOf<6>(value).toDouble(), format);
    }
    // The day numbers 1 to 31 from the given column on, bold.
    void days(int firstColumn) {
        for (int d = 1; d <= 31; ++d) {
            number(firstColumn + d - 1, 2, double(d), 2);
            fit(firstColumn + d - 1, int(QString::number(d).size()));
        }
    }
    Sheet done() {
        for (const auto& [column, width] : fitted_)
            sheet_.widths[column] = std::min(width + 2, 100);
        return std::move(sheet_);
    }

private:
    void fit(int column, int width) {
        int& widest = fitted_[lxw_col_t(column - 1)];
        widest = std::max(widest, width);
    }
    Sheet sheet_;
    std::map<lxw_col_t, int> fitted_;
};

// The general timesheet's cells: the heading, the day numbers and the totals' titles in bold,
// then per worker his name as text and his numbers.
Sheet generalSheet(Database& db) {
    DataSet rows(db, QStringLiteral("TabelSet"), timesheetStatement(TimesheetMode::General));
    bindMonth(rows, TimesheetMode::General, Month, Year);
    rows.open();
    SheetCells sheet(rows.recordCount());
    sheet.text(1, 1, monthNames().at(Month - 1) + QLatin1Char(' ') + QString::number(Year), 3);
    sheet.text(1, 2, QStringLiteral("Фамилия И.О."), 3);
    sheet.days(3);
    sheet.text(34, 2, QStringLiteral("Итого (ч.)"), 3);
    sheet.text(35, 2, QStringLiteral("Итого (р.)"), 3);
    for (int r = 0; r < rows.recordCount(); ++r) {
        const int line = r + 3;
        sheet.text(1, line, rows.value(r, QStringLiteral("fio")).toString(), 1);
        for (int d = 1; d <= 31; ++d)
            sheet.number(d + 2, line, rows.value(r, QStringLiteral("d%1").arg(d)), 0);
        sheet.number(34, line, rows.value(r, QStringLiteral("i_time")), 0);
        sheet.number(35, line, rows.value(r, QStringLiteral("f_price")), 4);
    }
    return sheet.done();
}

// Writes the cells with libxlsxwriter alone into the file: the formats, the cells, the widths,
// the frozen heading of two rows and the title. Whether the file was written.
bool writeSheetDirect(const Sheet& sheet, const QString& file, const std::string& path,
                      const std::string& title) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, "Лист1");
    lxw_format* formats[8] = {};
    for (int f = 1; f < 8; ++f) {
        formats[f] = workbook_add_format(workbook);
        if (f & 1)
            format_set_num_format_index(formats[f], 49);
        if (f & 2)
            format_set_bold(formats[f]);
        if (f & 4)
            format_set_num_format(formats[f], "#,##0.00");
    }
    for (const SheetCell& c : sheet.cells) {
        if (c.isNumber)
            worksheet_write_number(worksheet, c.row, c.column, c.number, formats[c.format]);
        else
            worksheet_write_string(worksheet, c.row, c.column, c.utf8.c_str(), formats[c.format]);
    }
    for (const auto& [column, width] : sheet.widths)
        worksheet_set_column(worksheet, column, column, width, nullptr);
    worksheet_freeze_panes(worksheet, 2, 0);
    lxw_doc_properties properties = {};
    properties.title = const_cast<char*>(title.c_str());
    workbook_set_properties(workbook, &properties);
    return workbook_close(workbook) == LXW_NO_ERROR && written(file);
}

// Writes the sheet with libxlsxwriter alone, as often as the benchmark runs; the cells of the
// last file are kept as what the export must hold.
void writeDirect(benchmark::State& state, const Sheet& sheet, const QString& title,
                 Reference<XlsxCells>& kept) {
    if (!verified(state, sheet.rows > 0, "the sheet has no rows"))
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("direct.xlsx"));
    const std::string path = QFile::encodeName(file).toStdString();
    const std::string titleUtf8 = title.toStdString();
    for (auto _ : state) {
        // Each run writes the file anew; the last one is read back afterwards.
        QFile::remove(file);
        if (!verified(state, writeSheetDirect(sheet, file, path, titleUtf8),
                      "workbook_close wrote no file"))
            break;
    }
    if (!state.error_occurred())
        kept.keep(readCells(file));
    state.counters["cells"] = double(sheet.cells.size());
}

// The cells of the sheet written once with libxlsxwriter alone.
XlsxCells directCells(const Sheet& sheet, const QString& title) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("direct.xlsx"));
    if (!writeSheetDirect(sheet, file, QFile::encodeName(file).toStdString(), title.toStdString()))
        throw std::runtime_error("workbook_close wrote no file");
    return readCells(file);
}

// Stops the benchmark when the file's cells are not the expected ones.
void checkCells(benchmark::State& state, const XlsxCells& expected, const QString& file,
                const std::string& what) {
    const auto difference = cellsDifference(expected, readCells(file));
    verified(state, !difference, what + ": " + difference.value_or(std::string()));
}

const QString GeneralTitle = QStringLiteral("Общий табель");
const QString GroupedTitle = QStringLiteral("Табель по ном. гр. хоз. работы");

// What the direct writes of the two spreadsheets left, read back.
Reference<XlsxCells>& generalDirect() {
    static Reference<XlsxCells> cells;
    return cells;
}
Reference<XlsxCells>& groupedDirect() {
    static Reference<XlsxCells> cells;
    return cells;
}

void writeTimesheetLibxlsxwriterDirect(benchmark::State& state) {
    guarded(state, [&] {
        writeDirect(state, generalSheet(timesheetTable().db()), GeneralTitle, generalDirect());
    });
}
// Timed by the clock on the wall, as the export it is compared with; the median of five runs,
// since a few milliseconds of writing files vary from run to run.
BENCHMARK(writeTimesheetLibxlsxwriterDirect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(5);

// Times an export the way a screen runs it, into a folder of its own; each run must write its
// file whole. The last file is handed to `check` afterwards.
void timeExport(benchmark::State& state,
                const std::function<ExportResult(SpreadsheetWriter&)>& write,
                const std::function<void(const QString& file)>& check) {
    QTemporaryDir dir;
    SpreadsheetWriter writer;
    writer.setTarget({dir.path(), {}, false});
    QString saved;
    for (auto _ : state) {
        // Each run saves a new file; the last one is kept for the check.
        if (!saved.isEmpty())
            QFile::remove(saved);
        const ExportResult result = write(writer);
        saved = result.savedPath;
        if (!verified(state, result.started && result.errors.empty() && written(saved),
                      "the spreadsheet was not written"))
            break;
    }
    if (!state.error_occurred())
        check(saved);
}

void exportTimesheetSpreadsheet(benchmark::State& state) {
    guarded(state, [&] {
        // The screen writes the rows it shows; the direct writer has them at hand as well.
        Database& db = timesheetTable().db();
        const auto rows = openTimesheet(db, TimesheetMode::General, Month, Year);
        timeExport(
            state,
            [&](SpreadsheetWriter& writer) {
                return exportTimesheet(*rows, writer, TimesheetMode::General, Month, Year, {});
            },
            [&](const QString& file) {
                const XlsxCells& expected = generalDirect().get(
                    [&] { return directCells(generalSheet(db), GeneralTitle); });
                checkCells(state, expected, file, "the export differs from libxlsxwriter's file");
            });
    });
}
BENCHMARK(exportTimesheetSpreadsheet)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(5);

AddComparison spreadsheet{{"spreadsheet of the general timesheet, 300 workers: export vs "
                           "libxlsxwriter direct",
                           "writeTimesheetLibxlsxwriterDirect", "exportTimesheetSpreadsheet", 1.5}};

// The household works by group as a direct caller writes them: the same cells, formats and
// column widths as the screen's spreadsheet.
Sheet householdByGroupSheet(const DataSet& rows) {
    SheetCells sheet(rows.recordCount());
    sheet.text(1, 1, monthNames().at(Month - 1) + QLatin1Char(' ') + QString::number(Year), 3);
    sheet.text(1, 2, QStringLiteral("ХОЗ. РАБОТЫ"), 3);
    sheet.text(2, 2, QStringLiteral("Фамилия И.О."), 3);
    sheet.days(4);
    sheet.text(35, 2, QStringLiteral("Итого (ч.)"), 3);
    sheet.text(36, 2, QStringLiteral("Итого (р.)"), 3);
    sheet.text(37, 2, QStringLiteral("Час (р.)"), 3);
    Money grand;
    int line = 3;
    const auto close = [&](int last) {
        sheet.text(2, line, QStringLiteral("ИТОГО:"), 3);
        const Money group = rows.decimal<2>(last, QStringLiteral("f_price_nom"));
        sheet.number(36, line++, group.toDouble(), 6);
        grand += group;
    };
    for (int r = 0; r < rows.recordCount(); ++r) {
        const bool opens = r == 0 || rows.value(r, QStringLiteral("id_nom")) !=
                                         rows.value(r - 1, QStringLiteral("id_nom"));
        if (opens) {
            if (r > 0)
                close(r - 1);
            sheet.text(1, line++, rows.value(r, QStringLiteral("s_nom")).toString().trimmed(), 3);
        }
        sheet.text(2, line, rows.value(r, QStringLiteral("fio")).toString().trimmed(), 1);
        sheet.text(3, line, rows.value(r, QStringLiteral("s_night")).toString(), 1);
        for (int d = 1; d <= 31; ++d)
            sheet.number(d + 3, line, rows.value(r, QStringLiteral("d%1").arg(d)), 0);
        sheet.number(35, line, rows.value(r, QStringLiteral("i_time")), 0);
        sheet.number(36, line, rows.value(r, QStringLiteral("f_price")), 4);
        sheet.number(37, line, rows.value(r, QStringLiteral("average_price")), 4);
        ++line;
    }
    close(rows.recordCount() - 1);
    sheet.text(1, line, QStringLiteral("ВСЕГО:"), 3);
    sheet.number(36, line, grand.toDouble(), 6);
    return sheet.done();
}

void writeGroupedLibxlsxwriterDirect(benchmark::State& state) {
    guarded(state, [&] {
        const auto rows =
            openGroupTimesheet(timesheetTable().db(), GroupTimesheetKind::Household, Month, Year);
        writeDirect(state, householdByGroupSheet(*rows), GroupedTitle, groupedDirect());
    });
}
// Timed by the clock on the wall, as the export it is compared with; the median of five runs,
// since a few milliseconds of writing files vary from run to run.
BENCHMARK(writeGroupedLibxlsxwriterDirect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(5);

void exportGroupedSpreadsheet(benchmark::State& state) {
    guarded(state, [&] {
        const auto rows =
            openGroupTimesheet(timesheetTable().db(), GroupTimesheetKind::Household, Month, Year);
        timeExport(
            state,
            [&](SpreadsheetWriter& writer) {
                return exportGroupTimesheet(*rows, writer, GroupTimesheetKind::Household, Month,
                                            Year, {});
            },
            [&](const QString& file) {
                const XlsxCells& expected = groupedDirect().get(
                    [&] { return directCells(householdByGroupSheet(*rows), GroupedTitle); });
                checkCells(state, expected, file, "the export differs from libxlsxwriter's file");
            });
    });
}
BENCHMARK(exportGroupedSpreadsheet)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2)
    ->Repetitions(5);

AddComparison groupedSpreadsheet{{"spreadsheet of the household works by group, 300 workers: "
                                  "export vs libxlsxwriter direct",
                                  "writeGroupedLibxlsxwriterDirect", "exportGroupedSpreadsheet",
                                  1.5}};

// The month-end from the command line against the same export from the screen: the screen
// opens the timesheet and writes it; `sdelka export` also connects and puts the file in place.

// What the screen's export of the general timesheet wrote, read back.
Reference<XlsxCells>& generalFromScreen() {
    static Reference<XlsxCells> cells;
    return cells;
}

ExportResult exportGeneral(Database& db, SpreadsheetWriter& writer) {
    return exportTimesheet(*openTimesheet(db, TimesheetMode::General, Month, Year), writer,
                           TimesheetMode::General, Month, Year, {});
}

void exportGeneralFromScreen(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = timesheetTable().db();
        timeExport(
            state, [&](SpreadsheetWriter& writer) { return exportGeneral(db, writer); },
            [&](const QString& file) { generalFromScreen().keep(readCells(file)); });
    });
}
BENCHMARK(exportGeneralFromScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void exportGeneralFromCommand(benchmark::State& state) {
    guarded(state, [&] {
        Database& db = timesheetTable().db();
        timeExportCommand(
            state, QStringLiteral("general"), QStringLiteral("bench_timesheets"),
            QStringLiteral("xlsx"), Month, Year, [&](const QString& file) {
                const XlsxCells& expected = generalFromScreen().get([&] {
                    QTemporaryDir dir;
                    SpreadsheetWriter writer;
                    writer.setTarget(
                        ExportTarget::exactly(dir.filePath(QStringLiteral("screen.xlsx"))));
                    const ExportResult result = exportGeneral(db, writer);
                    if (!written(result.savedPath))
                        throw std::runtime_error("the screen's export wrote no file");
                    return readCells(result.savedPath);
                });
                checkCells(state, expected, file, "sdelka export's file differs from the screen's");
            });
    });
}
BENCHMARK(exportGeneralFromCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

AddComparison commandLine{{"sdelka export of the general timesheet vs the screen's export, 300 "
                           "workers",
                           "exportGeneralFromScreen", "exportGeneralFromCommand", 1.5}};

} // namespace
