#pragma once

#include "data/dataset.h"
#include "spreadsheet/export_result.h"

#include <memory>

namespace sdelka {

// The timesheets by nomenclature group, numbered as the kinds of entries they show.
enum class GroupTimesheetKind { Household = 7777, AveragePiecework = 7778 };

// "Табель по ном. гр. хоз. работы (31)" or "... ср. сдельная (31)".
QString groupTimesheetCaption(GroupTimesheetKind kind);

// The timesheet of a kind by nomenclature group: its statement, bound to a month, and opened.
QString groupTimesheetStatement();
void bindGroupTimesheet(DataSet& rows, GroupTimesheetKind kind, int month, int year);
std::unique_ptr<DataSet> openGroupTimesheet(Database& db, GroupTimesheetKind kind, int month,
                                            int year);

// The timesheet as a spreadsheet from its open rows: the month, the kind's heading, the day
// numbers and the totals' titles; each group opened by its caption and closed by "ИТОГО:" with
// the money of all its entries; at the end "ВСЕГО:" with the sum of the groups.
ExportResult exportGroupTimesheet(const DataSet& rows, SpreadsheetWriter& writer,
                                  GroupTimesheetKind kind, int month, int year,
                                  const ExportProgress& progress);

// The month's pay per nomenclature group and worker, with and without the regional coefficient.
void bindPayrollSummary(DataSet& rows, int month, int year);
std::unique_ptr<DataSet> openPayrollSummary(Database& db, int month, int year);

// The pay summary as a spreadsheet: "Общая ЗП", each group opened by its caption and closed by
// "ИТОГО:" with its two sums, at the end "ВСЕГО:" with the sums of all groups.
ExportResult exportPayrollSummary(const DataSet& rows, SpreadsheetWriter& writer, int month,
                                  int year, const ExportProgress& progress);

} // namespace sdelka
