#pragma once

#include "spreadsheet/spreadsheet_writer.h"

#include <functional>
#include <optional>
#include <vector>

namespace sdelka {

// How far an export has got: rows written of all rows, called with 0 before the first row.
using ExportProgress = std::function<void(int done, int total)>;

// What came of an export, for the caller to show: the errors first, in the order they
// happened, then the file.
struct ExportResult {
    // Whether the workbook was started; when it was not, nothing was written and the errors
    // say why.
    bool started = false;
    std::vector<SpreadsheetMessage> errors;
    // The file written; empty if none was.
    QString savedPath;
    // Whether the file is to be opened in the desktop's spreadsheet program.
    bool open = false;
    // What a check written into the file found (the month check); 0 for any other document.
    int findings = 0;
};

// Every export starts and ends alike: a new workbook titled for what it holds (a result with
// started false and the reason when it cannot be begun), and at the end the file saved and
// what came of it.
ExportResult beginExport(SpreadsheetWriter& writer, const QString& title);
void finishExport(SpreadsheetWriter& writer, ExportResult& result);

// What a screen shows of an export: each error in a box; a file written whole is opened in the
// desktop's spreadsheet program when its target says so, and the user told where it is.
void showExportResult(const ExportResult& result);

} // namespace sdelka
