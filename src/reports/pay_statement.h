#pragma once

#include "reports/report_forms.h"
#include "spreadsheet/export_result.h"

#include <QWidget>

namespace sdelka {

// A worker's pay statement for a month ("Расчетный листок"): every position behind his pay, in
// day and shift order (the ones not accepted yet in red, counted in the heading), his household
// works and average piecework, and the totals of each kind with and without the regional
// coefficient. The totals are the month timesheets' sums for him.
class PayStatement : public ReportForm {
public:
    explicit PayStatement(Database& db);
    // The worker's month, titled with his name and the month. A worker who is not in the list
    // of workers is refused (Refusal) and nothing is read.
    LoadedReport load(int workerId, int month, int year) const;
    // The worker of a personnel code; refused (Refusal) when no worker or several have it.
    int workerOfCode(const QString& code) const;
};

// The statement's lines and totals as a spreadsheet.
ExportResult exportPayStatement(const LoadedReport& statement, SpreadsheetWriter& writer);

// The worker's statement of the month in the preview, with "Excel" beside "PDF…".
void showPayStatement(const PayStatement& statement, SpreadsheetWriter& writer, int workerId,
                      int month, int year, QWidget* parent);

} // namespace sdelka
