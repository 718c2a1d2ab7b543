/*
 * Builds, binds and exports the four month timesheets. A mode picks its statement through
 * timesheetStatement, whose day lists daySumsStatement fills in, and bindMonth sets the month's
 * parameters (and the kind, for the two kind-based modes) before the rows are opened, either by
 * openTimesheet or on a caller's batch. MonthTotalsRead only queues its totals statement on a
 * batch, so totals() holds values only after that batch has run; readMonthTotals does both in one
 * call. exportTimesheet writes rows that are already open under the shared two-row heading of
 * writeMonthHeading.
 */
#include "timesheets/month_timesheet.h"

#include "core/calendar.h"
#include "core/wording.h"
#include "data/batch.h"
#include "data/reserved_ids.h"
#include "positions/month_close.h"
#include "timesheets/timesheet_statements.h"

namespace sdelka {

// Piecework and General have no night column, and General also lacks the rate column; General's
// name column is the widest.
TimesheetLayout layoutOf(TimesheetMode mode) {
    switch (mode) {
    case TimesheetMode::Piecework:
        return {QStringLiteral("Табель сделка (27)"), 238, false, true};
    case TimesheetMode::Household:
        return {QStringLiteral("Табель хоз. работы (27)"), 208, true, true};
    case TimesheetMode::AveragePiecework:
        return {QStringLiteral("Табель ср. сдельная (27)"), 208, true, true};
    case TimesheetMode::General:
        return {QStringLiteral("Общий табель (27)"), 304, false, false};
    }
    // Reached only for a value outside the four enumerators; it then yields the struct's defaults:
    // an empty caption, width 208 and both columns shown.
    return {};
}

// Both lists always have 31 items in day order, whatever the month's length, so shorter months
// still get columns d29 to d31; for d = 2 the pieces are "sum(h.d2) as d2" and "h.d2".
QString daySumsStatement(const QString& text) {
    QStringList sums, columns;
    for (int d = 1; d <= 31; ++d) {
        sums << QStringLiteral("sum(h.d%1) as d%1").arg(d);
        columns << QStringLiteral("h.d%1").arg(d);
    }
    // Both strings are put in by a single multi-argument arg(), so %1 and %2 are filled in one
    // pass and a percent sign in the inserted text is not read as a placeholder.
    return text.arg(sums.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")));
}

// Household and AveragePiecework share one statement and are told apart only by the kind parameter
// that bindMonth sets.
QString timesheetStatement(TimesheetMode mode) {
    return daySumsStatement(mode == TimesheetMode::Piecework ? sql::H_Tabel0
                            : mode == TimesheetMode::General ? sql::H_Tabel_all
                                                             : sql::H_TabelKind);
}

void bindMonthOf(DataSet& rows, int month, int year) {
    const MonthRange range = monthRange(month, year);
    rows.setParam(QStringLiteral("i_month"), month);
    rows.setParam(QStringLiteral("i_year"), year);
    rows.setParam(QStringLiteral("first"), range.first);
    rows.setParam(QStringLiteral("next"), range.next);
}

void bindMonth(DataSet& timesheet, TimesheetMode mode, int month, int year) {
    bindMonthOf(timesheet, month, year);
    // Only the two kind-based modes get the kind parameter; the statements of the other modes are
    // bound without it.
    if (mode == TimesheetMode::Household || mode == TimesheetMode::AveragePiecework)
        timesheet.setParam(QStringLiteral("kind"), mode == TimesheetMode::Household
                                                       ? reserved::HouseholdWorks
                                                       : reserved::AveragePiecework);
}

// Runs a batch holding only the totals statement, which is one extra round trip; to read the
// totals together with other statements, use MonthTotalsRead on a shared batch.
MonthTotals readMonthTotals(TDataModule6& dm, int month, int year) {
    Batch batch(dm.ADO_DB);
    const MonthTotalsRead totals(dm, month, year, batch);
    batch.run();
    return totals.totals();
}

// Only the day range is bound here, not the month number or year.
MonthTotalsRead::MonthTotalsRead(TDataModule6& dm, int month, int year, Batch& batch)
    : totals_(dm.ADO_DB, QStringLiteral("totals"), sql::MonthTotals) {
    const MonthRange range = monthRange(month, year);
    totals_.setParam(QStringLiteral("first"), range.first);
    totals_.setParam(QStringLiteral("next"), range.next);
    batch.open(totals_);
}

MonthTotals MonthTotalsRead::totals() const {
    // The field order must follow MonthTotals: price to piecework, price7 to household, price8 to
    // averagePiecework and all_price to all.
    return {totals_.money(QStringLiteral("price")), totals_.money(QStringLiteral("price7")),
            totals_.money(QStringLiteral("price8")), totals_.money(QStringLiteral("all_price"))};
}

void writeMonthHeading(SpreadsheetWriter& writer, Database& db, int month, int year, int nameColumn,
                       int firstDayColumn) {
    // monthNames().at(month - 1) needs month to be from 1 to 12.
    writer.WriteText(1, 1, monthNames().at(month - 1) + QLatin1Char(' ') + QString::number(year),
                     SpreadsheetWriter::TextStyle::Bold);
    if (const QString closed = closedNoteOf(db, month, year); !closed.isEmpty())
        writer.WriteText(firstDayColumn, 1, closed, SpreadsheetWriter::TextStyle::Bold);
    writer.WriteText(nameColumn, 2, QStringLiteral("Фамилия И.О."),
                     SpreadsheetWriter::TextStyle::Bold);
    // All 31 day numbers are written whatever the month's length, which matches the 31 day columns
    // the statements always return.
    for (int d = 1; d <= 31; ++d)
        writer.WriteCell(1, firstDayColumn + d - 1, 2, QString::number(d), false, true, true);
    writer.FreezeRows(2);
}

std::unique_ptr<DataSet> openTimesheet(Database& db, TimesheetMode mode, int month, int year) {
    auto rows = std::make_unique<DataSet>(db, QStringLiteral("TabelSet"), timesheetStatement(mode));
    bindMonth(*rows, mode, month, year);
    rows->open();
    return rows;
}

ExportResult exportTimesheet(const DataSet& rows, SpreadsheetWriter& writer, TimesheetMode mode,
                             int month, int year, const ExportProgress& progress) {
    const TimesheetLayout layout = layoutOf(mode);
    // The document is named from the caption without its last word, so "Табель сделка (27)"
    // becomes "Табель сделка".
    ExportResult result = beginExport(
        writer, monthDocumentName(layout.caption.left(layout.caption.lastIndexOf(QLatin1Char(' '))),
                                  month, year));
    // If the export did not start, nothing is written and the result goes back unchanged.
    if (!result.started)
        return result;
    const auto heading = [&writer](int column, int row, const QString& text) {
        writer.WriteText(column, row, text, SpreadsheetWriter::TextStyle::Bold);
    };
    // The name goes in column 1, night in column 2, and day d in column d + 2, so day 31 lands in
    // column 33 and the totals follow in 34 to 36.
    writeMonthHeading(writer, rows.database(), month, year, 1, 3);
    heading(34, 2, QStringLiteral("Итого (ч.)"));
    heading(35, 2, QStringLiteral("Итого (р.)"));
    if (layout.rateColumn)
        heading(36, 2, QStringLiteral("Час (р.)"));

    // Each sheet column and the field it holds, looked up once.
    std::vector<std::pair<int, int>> numbers; // (sheet column, field)
    // The field indexes are looked up once here rather than once per row.
    for (int d = 1; d <= 31; ++d)
        numbers.push_back({d + 2, rows.fieldIndex(QStringLiteral("d%1").arg(d))});
    numbers.push_back({34, rows.fieldIndex(QStringLiteral("i_time"))});
    std::vector<std::pair<int, int>> money{{35, rows.fieldIndex(QStringLiteral("f_price"))}};
    if (layout.rateColumn)
        money.push_back({36, rows.fieldIndex(QStringLiteral("average_price"))});
    const int name = rows.fieldIndex(QStringLiteral("fio"));
    // -1 marks a layout without a night column, so the loop below skips that cell.
    const int night = layout.nightColumn ? rows.fieldIndex(QStringLiteral("s_night")) : -1;

    // Progress is reported once before any row and again after each row: 3 rows give (0,3), (1,3),
    // (2,3) and (3,3).
    const int total = rows.recordCount();
    if (progress)
        progress(0, total);
    for (int r = 0; r < total; ++r) {
        // Data starts on row 3, below the two heading rows.
        const int line = r + 3;
        writer.WriteText(1, line, rows.value(r, name).toString());
        if (night >= 0)
            writer.WriteText(2, line, rows.value(r, night).toString());
        // An empty field leaves its cell empty; the sums are exact decimals.
        for (const auto& [column, field] : numbers) {
            const QVariant& value = rows.cell(r, field);
            if (!value.isNull())
                writer.WriteNumber(1, column, line, decimalOf<6>(value).toDouble());
        }
        for (const auto& [column, field] : money) {
            const QVariant& value = rows.cell(r, field);
            if (!value.isNull())
                writer.WriteMoney(1, column, line, decimalOf<2>(value));
        }
        if (progress)
            progress(r + 1, total);
    }
    // Reached only after the export has started.
    finishExport(writer, result);
    return result;
}

} // namespace sdelka
