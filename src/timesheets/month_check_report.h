#pragma once

#include "data/dataset.h"
#include "spreadsheet/export_result.h"

namespace sdelka {

// The month check as a spreadsheet: the month and the count of each kind found above, then one
// line per finding. The result counts the findings.
ExportResult exportMonthCheck(const DataSet& findings, SpreadsheetWriter& writer, int month,
                              int year);

} // namespace sdelka
