#pragma once

#include "core/calendar.h"
#include "data/dataset.h"
#include "widgets/data_grid.h"

#include <QColor>
#include <QComboBox>

#include <optional>
#include <vector>

namespace sdelka {

class Batch;

// Day titles of a month grid: red on a weekend, silver past the month's end.
inline const QColor WeekendRed(255, 0, 0);
inline const QColor Silver(192, 192, 192);

// The title colour of a day column: red on a weekend, silver past the month's end, none (the
// grid's own) on a working day.
std::optional<QColor> dayTitleColour(DayColumn column);

// The text colour of a cell of the day column over the field "d{n}": red on a weekend, the grid's
// background past the month's end (so nothing shows), none on a working day or another field.
std::optional<QColor> dayTextColour(const QString& field, int month, int year, const QWidget& grid);

// The 31 day columns of a month grid over the fields d1 … d31, 20 wide and centred, their titles
// coloured by the day; past the month's end hidden, or shown when keepPastMonth.
std::vector<GridColumn> dayColumns(int month, int year, bool keepPastMonth);

// The month box: "Январь" … "Декабрь", January first.
QComboBox* monthBox(const char* name);
// Reads the years a month screen offers (the statement's "current_year" is this year; any other
// parameter as the caller set it) into the year box and chooses the year, or the last year
// offered when it is not among them.
void loadYears(QComboBox* box, DataSet& years, int year);
// The same in two steps, the years read with other statements: askYears adds their statement to
// the batch, fillYears fills the box once the batch has run.
void askYears(DataSet& years, Batch& batch);
void fillYears(QComboBox* box, const DataSet& years, int year);

} // namespace sdelka
