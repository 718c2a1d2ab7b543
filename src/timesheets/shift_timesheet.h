#pragma once

#include "data/dataset.h"
#include "spreadsheet/export_result.h"
#include "widgets/month_grid.h"

#include <QColor>

#include <optional>

namespace sdelka {

// How one day cell of a worker is drawn. text and fill empty mean the grid's own colours;
// blank means the text takes the colour of the grid's background, so nothing shows.
struct DayCellLook {
    std::optional<QColor> text;
    std::optional<QColor> fill;
    bool bold = false;
    bool blank = false;

    friend bool operator==(const DayCellLook&, const DayCellLook&) = default;
};

// A day without hours is silver (red on a weekend), a full 8-hour day bold, a longer day bold on
// green; a weekend keeps its red text whatever the hours.
DayCellLook dayCellLook(DayColumn column, int hours);

// The hours ledger of one shift (H_Tabel_1, _2 or _3) bound to a month: its number and year and
// the period from its first day to the first day of the next month.
void bindShiftMonth(DataSet& ledger, int month, int year);

// The month's hours ledger as a spreadsheet: the month, the day numbers 1 to 31 and "Итого",
// then one line per worker with his hours of each day and their sum.
ExportResult exportShiftTimesheet(Database& db, SpreadsheetWriter& writer, int month, int year,
                                  const ExportProgress& progress);

} // namespace sdelka
