/*
 * Covers the shift hours ledger: how each day cell looks, how a ledger statement is bound to a
 * month, and a spreadsheet export of the month. dayCellLook decides a cell's colours and weight
 * from its column kind and hours alone. exportShiftTimesheet opens the H_Tabel statement itself
 * and writes it under the shared month heading, summing each line's hours as it writes them.
 */
#include "timesheets/shift_timesheet.h"

#include "core/calendar.h"
#include "core/wording.h"
#include "positions/month_close.h"
#include "reports/report_statements.h"
#include "timesheets/month_timesheet.h"

namespace sdelka {

namespace {

// The fill of days longer than FullDay.
const QColor LongDayFill(192, 220, 192);

// The hours of a full working day.
constexpr int FullDay = 8;

} // namespace

// For example: a past-the-end column is blank at any hours; 0 hours is silver on a working day and
// red on a weekend; 5 hours is plain; 8 hours is bold; 10 hours is bold on green; a weekend keeps
// red text in every case.
DayCellLook dayCellLook(DayColumn column, int hours) {
    DayCellLook look;
    if (column == DayColumn::PastMonthEnd) {
        look.blank = true;
        return look;
    }
    // The column's own text colour, which the hours only change on a working day.
    const std::optional<QColor> columnText =
        column == DayColumn::Weekend ? std::optional<QColor>(WeekendRed) : std::nullopt;
    look.text = columnText;
    if (hours == 0) {
        if (!columnText)
            look.text = Silver;
    } else if (hours == FullDay) {
        look.bold = true;
    } else if (hours > FullDay) {
        look.bold = true;
        look.fill = LongDayFill;
    }
    return look;
}

// These parameter names differ from bindMonthOf's (mnth, yea, date1, date2), so the two binders
// are not interchangeable.
void bindShiftMonth(DataSet& ledger, int month, int year) {
    const MonthRange range = monthRange(month, year);
    ledger.setParam(QStringLiteral("mnth"), month);
    ledger.setParam(QStringLiteral("yea"), year);
    ledger.setParam(QStringLiteral("date1"), range.first);
    ledger.setParam(QStringLiteral("date2"), range.next);
}

ExportResult exportShiftTimesheet(Database& db, SpreadsheetWriter& writer, int month, int year,
                                  const ExportProgress& progress) {
    // Only the month and year are bound, not the day range, and the rows are opened even when the
    // export then fails to start.
    DataSet rows(db, QStringLiteral("H_Tabel"), sql::H_Tabel);
    rows.setParam(QStringLiteral("mnth"), month);
    rows.setParam(QStringLiteral("yea"), year);
    rows.open();
    ExportResult result =
        beginExport(writer, monthDocumentName(QStringLiteral("Табель по времени"), month, year));
    if (!result.started)
        return result;
    // The name goes in column 1 and day d in column d + 1, so day 31 lands in column 32 and
    // "Итого" in column 33.
    writeMonthHeading(writer, db, month, year, 1, 2);
    writer.WriteText(33, 2, QStringLiteral("Итого"), SpreadsheetWriter::TextStyle::Bold);

    const int total = rows.recordCount();
    if (progress)
        progress(0, total);
    for (int r = 0; r < total; ++r) {
        const int line = r + 3;
        writer.WriteText(1, line, rows.value(r, QStringLiteral("fio")).toString());
        // The line's total is summed here from the days written, a missing day counting 0.
        qint64 hours = 0;
        for (int d = 1; d <= 31; ++d) {
            const QVariant value = rows.value(r, QStringLiteral("sd%1").arg(d));
            if (value.isNull())
                continue;
            hours += value.toLongLong();
            writer.WriteNumber(1, d + 1, line, double(value.toLongLong()));
        }
        writer.WriteNumber(1, 33, line, double(hours));
        if (progress)
            progress(r + 1, total);
    }
    finishExport(writer, result);
    return result;
}

} // namespace sdelka
