/*
 * Binds, opens and writes to a spreadsheet the two grouped month reports: the per-group timesheet
 * (31) and the payroll summary (30). writeGrouped is the shared part: it splits the rows where the
 * group key changes and writes each group as its caption, a line per row from a callback, then an
 * "ИТОГО" line, and ends with "ВСЕГО" over all groups. Each export starts the workbook with
 * beginExport, returns at once when it did not start, writes its heading rows 1–2, fills a
 * GroupedSheet with its columns and callbacks, and ends with finishExport. The bind functions set
 * a data set's parameters; the open functions make, bind and open a new one, owned by the caller.
 */
#include "timesheets/group_timesheets.h"

#include "core/calendar.h"
#include "core/sections.h"
#include "core/wording.h"
#include "positions/month_close.h"
#include "timesheets/month_timesheet.h"
#include "timesheets/timesheet_statements.h"

#include <functional>

namespace sdelka {

namespace {

constexpr auto Bold = SpreadsheetWriter::TextStyle::Bold;

// How grouped rows go into a sheet below its heading: from row 3 on, each group opens with its
// caption and closes with "ИТОГО:" and its money; at the end "ВСЕГО:" with the money of all
// groups.
struct GroupedSheet {
    QString keyField;
    QString captionField;
    int groupLabelColumn = 2;
    // The sheet columns of the money of a group and of the grand total.
    std::vector<int> totalColumns;
    // The money of the group of rows first to last, one per total column (no rows: first > last).
    std::function<std::vector<Money>(int first, int last)> groupTotals;
    // Writes one row's line.
    std::function<void(int row, int line)> writeRow;
};

// Rows are written from sheet row 3, below the two heading rows. Two groups of two rows give:
// caption 3, rows 4–5, ИТОГО 6, caption 7, rows 8–9, ИТОГО 10, ВСЕГО 11.
void writeGrouped(const DataSet& rows, SpreadsheetWriter& writer, const GroupedSheet& sheet,
                  const ExportProgress& progress) {
    const int key = rows.fieldIndex(sheet.keyField);
    const int caption = rows.fieldIndex(sheet.captionField);
    // One grand total per total column, summed from the group totals in closeGroup.
    std::vector<Money> grand(sheet.totalColumns.size());
    int line = 3;
    const auto closeGroup = [&](int first, int last) {
        writer.WriteText(sheet.groupLabelColumn, line, groupTotalLabel(), Bold);
        const std::vector<Money> totals = sheet.groupTotals(first, last);
        for (std::size_t t = 0; t < totals.size(); ++t) {
            writer.WriteMoney(1, sheet.totalColumns[t], line, totals[t], true);
            grand[t] += totals[t];
        }
        ++line;
    };
    const auto openGroup = [&](int row) {
        writer.WriteText(1, line, rows.value(row, caption).toString().trimmed(), Bold);
        ++line;
    };

    const int total = rows.recordCount();
    if (progress)
        progress(0, total);
    const std::vector<RowRange> groups = sectionsOf(
        sectionBreaks(total, 1,
                      [&](int row, int) { return rows.cell(row, key) != rows.cell(row - 1, key); }),
        1);
    if (groups.empty()) {
        ++line; // the caption row stays empty
        closeGroup(0, -1);
    }
    for (const RowRange& group : groups) {
        openGroup(group.first);
        for (int r = group.first; r <= group.last; ++r) {
            sheet.writeRow(r, line++);
            // Progress counts rows written, r + 1 out of the record count, so it reaches total
            // after the last row.
            if (progress)
                progress(r + 1, total);
        }
        closeGroup(group.first, group.last);
    }
    writer.WriteText(1, line, grandTotalLabel(), Bold);
    for (std::size_t t = 0; t < grand.size(); ++t)
        writer.WriteMoney(1, sheet.totalColumns[t], line, grand[t], true);
}

// Column 1 holds the group captions, 2 the name, 3 the night mark, 4–34 days 1–31 (4 + 31 − 1 =
// 34), then hours, money and the hourly rate.
constexpr int GroupNightColumn = 3;
constexpr int GroupFirstDayColumn = 4;
constexpr int GroupHoursColumn = 35;
constexpr int GroupMoneyColumn = 36;
constexpr int GroupRateColumn = 37;

} // namespace

QString groupTimesheetCaption(GroupTimesheetKind kind) {
    return kind == GroupTimesheetKind::Household
               ? QStringLiteral("Табель по ном. гр. хоз. работы (31)")
               : QStringLiteral("Табель по ном. гр. ср. сдельная (31)");
}

QString groupTimesheetStatement() {
    return daySumsStatement(sql::H_Tabel_Nom);
}

void bindGroupTimesheet(DataSet& rows, GroupTimesheetKind kind, int month, int year) {
    bindMonthOf(rows, month, year);
    rows.setParam(QStringLiteral("kind"), int(kind));
}

std::unique_ptr<DataSet> openGroupTimesheet(Database& db, GroupTimesheetKind kind, int month,
                                            int year) {
    auto rows =
        std::make_unique<DataSet>(db, QStringLiteral("TabelSet"), groupTimesheetStatement());
    bindGroupTimesheet(*rows, kind, month, year);
    rows->open();
    return rows;
}

ExportResult exportGroupTimesheet(const DataSet& rows, SpreadsheetWriter& writer,
                                  GroupTimesheetKind kind, int month, int year,
                                  const ExportProgress& progress) {
    const QString caption = groupTimesheetCaption(kind);
    // The caption's last word is dropped for the file name: "Табель по ном. гр. хоз. работы (31)"
    // gives "Табель по ном. гр. хоз. работы".
    ExportResult result =
        beginExport(writer, monthDocumentName(caption.left(caption.lastIndexOf(QLatin1Char(' '))),
                                              month, year));
    if (!result.started)
        return result;
    writeMonthHeading(writer, rows.database(), month, year, 2, GroupFirstDayColumn);
    writer.WriteText(1, 2,
                     kind == GroupTimesheetKind::Household ? QStringLiteral("ХОЗ. РАБОТЫ")
                                                           : QStringLiteral("СР. СДЕЛЬНАЯ"),
                     Bold);
    writer.WriteText(GroupHoursColumn, 2, QStringLiteral("Итого (ч.)"), Bold);
    writer.WriteText(GroupMoneyColumn, 2, QStringLiteral("Итого (р.)"), Bold);
    writer.WriteText(GroupRateColumn, 2, QStringLiteral("Час (р.)"), Bold);

    // Each sheet column and the field it holds, looked up once.
    std::vector<std::pair<int, int>> hours;
    // All 31 day fields are mapped whatever the month's length; a null cell is skipped in
    // writeRow, so a missing day stays empty.
    for (int d = 1; d <= 31; ++d)
        hours.push_back(
            {GroupFirstDayColumn + d - 1, rows.fieldIndex(QStringLiteral("d%1").arg(d))});
    hours.push_back({GroupHoursColumn, rows.fieldIndex(QStringLiteral("i_time"))});
    const int money = rows.fieldIndex(QStringLiteral("f_price"));
    const int rate = rows.fieldIndex(QStringLiteral("average_price"));
    const int name = rows.fieldIndex(QStringLiteral("fio"));
    const int night = rows.fieldIndex(QStringLiteral("s_night"));
    const int groupMoney = rows.fieldIndex(QStringLiteral("f_price_nom"));

    GroupedSheet sheet;
    sheet.keyField = QStringLiteral("id_nom");
    sheet.captionField = QStringLiteral("s_nom");
    sheet.totalColumns = {GroupMoneyColumn};
    // A group's total is the money of all its entries of the month, also of workers the ledger
    // does not list.
    sheet.groupTotals = [&](int first, int last) {
        // The group's money is read from f_price_nom of its last row, not summed over its rows; an
        // empty range gives zero.
        return std::vector<Money>{first <= last ? decimalOf<2>(rows.value(last, groupMoney))
                                                : Money()};
    };
    sheet.writeRow = [&](int r, int line) {
        writer.WriteText(2, line, rows.value(r, name).toString().trimmed());
        writer.WriteText(GroupNightColumn, line, rows.value(r, night).toString());
        for (const auto& [column, field] : hours) {
            const QVariant& value = rows.cell(r, field);
            if (!value.isNull())
                writer.WriteNumber(1, column, line, decimalOf<6>(value).toDouble());
        }
        for (const auto& [column, field] :
             {std::pair{GroupMoneyColumn, money}, std::pair{GroupRateColumn, rate}}) {
            const QVariant& value = rows.cell(r, field);
            if (!value.isNull())
                writer.WriteMoney(1, column, line, decimalOf<2>(value));
        }
    };
    writeGrouped(rows, writer, sheet, progress);
    finishExport(writer, result);
    return result;
}

// The month's first day and the first day of the next month are bound twice, as data1/data2 and
// data3/data4.
void bindPayrollSummary(DataSet& rows, int month, int year) {
    const MonthRange range = monthRange(month, year);
    rows.setParam(QStringLiteral("data1"), range.first);
    rows.setParam(QStringLiteral("data2"), range.next);
    rows.setParam(QStringLiteral("data3"), range.first);
    rows.setParam(QStringLiteral("data4"), range.next);
}

std::unique_ptr<DataSet> openPayrollSummary(Database& db, int month, int year) {
    auto rows = std::make_unique<DataSet>(db, QStringLiteral("H_Tabel"), sql::H_Tabel_Pay);
    bindPayrollSummary(*rows, month, year);
    rows->open();
    return rows;
}

ExportResult exportPayrollSummary(const DataSet& rows, SpreadsheetWriter& writer, int month,
                                  int year, const ExportProgress& progress) {
    ExportResult result =
        beginExport(writer, monthDocumentName(QStringLiteral("Общий табель ЗП"), month, year));
    if (!result.started)
        return result;
    // The month's name comes from monthNames by index month − 1, followed by the year.
    writer.WriteText(1, 1, monthNames().at(month - 1) + QLatin1Char(' ') + QString::number(year),
                     Bold);
    if (const QString closed = closedNoteOf(rows.database(), month, year); !closed.isEmpty())
        writer.WriteText(2, 1, closed, Bold);
    writer.WriteText(1, 2, QStringLiteral("Общая ЗП"), Bold);
    writer.WriteText(2, 2, QStringLiteral("Фамилия И.О."), Bold);
    writer.WriteText(3, 2, QStringLiteral("Сумма (р.)"), Bold);
    writer.WriteText(4, 2, QStringLiteral("Сумма без РК (р.)"), Bold);
    writer.FreezeRows(2);

    const int name = rows.fieldIndex(QStringLiteral("fio"));
    const int sum = rows.fieldIndex(QStringLiteral("sum_all"));
    const int sumWithout = rows.fieldIndex(QStringLiteral("sum_all_12"));
    GroupedSheet sheet;
    sheet.keyField = QStringLiteral("id_nom");
    sheet.captionField = QStringLiteral("s_nom");
    sheet.totalColumns = {3, 4};
    // Unlike the group timesheet, both totals are sums over the group's rows; an empty range
    // (first > last) leaves both at zero.
    sheet.groupTotals = [&](int first, int last) {
        std::vector<Money> totals(2);
        for (int r = first; r <= last; ++r) {
            totals[0] += decimalOf<2>(rows.value(r, sum));
            totals[1] += decimalOf<2>(rows.value(r, sumWithout));
        }
        return totals;
    };
    sheet.writeRow = [&](int r, int line) {
        writer.WriteText(2, line, rows.value(r, name).toString().trimmed());
        writer.WriteMoney(1, 3, line, decimalOf<2>(rows.value(r, sum)));
        writer.WriteMoney(1, 4, line, decimalOf<2>(rows.value(r, sumWithout)));
    };
    writeGrouped(rows, writer, sheet, progress);
    finishExport(writer, result);
    return result;
}

} // namespace sdelka
