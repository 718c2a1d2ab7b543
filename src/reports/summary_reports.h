#pragma once

#include "data/dataset.h"
#include "spreadsheet/export_result.h"

#include <QDate>

#include <memory>

namespace sdelka {

// "Вид продукции": all output, finished products (kind 0) or blanks (every other kind).
enum class OutputKind { All = 0, Finished = 1, Blanks = 2 };

// Shows only the rows of the kind on a report's data set (all rows: the filter off).
void filterByKind(DataSet& rows, OutputKind kind);

// A period of the summary reports: from its first day to the day after its last.
struct ReportPeriod {
    QDate from;
    QDate to; // not included
};
// The whole previous month (December of the previous year in January).
ReportPeriod previousMonth(const QDate& today);
// "   {report} за период с {from} по {to}", as the reports are titled.
QString periodTitle(const QString& report, const ReportPeriod& period);

// The spreadsheet of the period's output: group, operation with its colour, kind, mass and
// whole pieces.
std::unique_ptr<DataSet> openOutput(Database& db, const ReportPeriod& period, OutputKind kind);
ExportResult exportOutput(const DataSet& rows, SpreadsheetWriter& writer,
                          const ReportPeriod& period, const ExportProgress& progress);
// What a screen says instead of a report or spreadsheet of a period without a row.
QString nothingInPeriodText(const ReportPeriod& period);

// How an operation is named in the spreadsheet: " (грунт)" for the primer (colour 1),
// " (цвет: n)" for a colour above 1.
QString operationWithColour(const QString& operation, int colour);

} // namespace sdelka
