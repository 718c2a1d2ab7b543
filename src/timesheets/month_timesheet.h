#pragma once

#include "core/calendar.h"
#include "core/money.h"
#include "data/data_module.h"
#include "spreadsheet/export_result.h"

#include <memory>

namespace sdelka {

// The four month timesheets, numbered as the screen's modes.
enum class TimesheetMode { Piecework = 9, Household = 14, AveragePiecework = 15, General = 17 };

// How a mode shows: its caption, the width of its name column, whether it has the day/night
// column and the hourly rate column "Час (р.)".
struct TimesheetLayout {
    QString caption;
    int nameWidth = 208;
    bool nightColumn = true;
    bool rateColumn = true;
};
TimesheetLayout layoutOf(TimesheetMode mode);

// A month statement with its day sums filled in: %1 becomes "sum(h.d1) as d1, ..." and %2
// "h.d1, ...".
QString daySumsStatement(const QString& text);
// The mode's statement, ready to run: its day sums and columns filled in.
QString timesheetStatement(TimesheetMode mode);
// Binds a month statement to a month: its number and year (i_month, i_year) and its days, from
// the first (first) to the first of the next month (next).
void bindMonthOf(DataSet& rows, int month, int year);
// Binds a timesheet of the mode to a month.
void bindMonth(DataSet& timesheet, TimesheetMode mode, int month, int year);

// The four money totals under the grid, each over the month's positions and entries with a
// positive quantity and price.
struct MonthTotals {
    Money piecework;
    Money household;
    Money averagePiecework;
    Money all;
};
MonthTotals readMonthTotals(TDataModule6& dm, int month, int year);
// The totals read with other statements: they are there once the batch has run.
class MonthTotalsRead {
public:
    MonthTotalsRead(TDataModule6& dm, int month, int year, Batch& batch);
    MonthTotals totals() const;

private:
    DataSet totals_;
};

// The heading every month spreadsheet starts with: the month and year bold on row 1, then on
// row 2 "Фамилия И.О." in the name column and the day numbers 1 to 31 (as numbers) from the
// given column on; both rows stay in view while the sheet scrolls. A closed month says so on
// row 1 ("Месяц закрыт 05.12.2026"), above the first day.
void writeMonthHeading(SpreadsheetWriter& writer, Database& db, int month, int year, int nameColumn,
                       int firstDayColumn);

// The month's timesheet of a mode, opened.
std::unique_ptr<DataSet> openTimesheet(Database& db, TimesheetMode mode, int month, int year);

// A month's timesheet of a mode as a spreadsheet, from its open rows (those the screen shows):
// a heading with the month, the day numbers 1 to 31 and the totals' titles, then one line per
// row.
ExportResult exportTimesheet(const DataSet& rows, SpreadsheetWriter& writer, TimesheetMode mode,
                             int month, int year, const ExportProgress& progress);

} // namespace sdelka
