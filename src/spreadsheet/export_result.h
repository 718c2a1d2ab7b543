#pragma once

#include "spreadsheet/spreadsheet_writer.h"

#include <functional>
#include <optional>
#include <vector>

namespace sdelka {

// How far an export has got: rows written of all rows, called with 0 before the first row.
using ExportProgress = std::function<void(int done, int total)>;

// What came of an export, for the caller to show: the errors first, in the order they
// happened, then the notice.
struct ExportResult {
    // Whether the workbook was started; when it was not, nothing was written and the errors
    // say why.
    bool started = false;
    std::vector<SpreadsheetMessage> errors;
    // The file written; empty if none was.
    QString savedPath;
    // Where the file is, for the user who has it open in the spreadsheet program; none when the
    // file was not written or not opened.
    std::optional<SpreadsheetMessage> notice;
};

// Every export starts and ends alike: a new workbook titled for what it holds (a result with
// started false and the reason when it cannot be begun), and at the end the file saved and
// what came of it.
inline ExportResult beginExport(SpreadsheetWriter& writer, const QString& title) {
    writer.setTitle(title);
    ExportResult result;
    result.started = writer.OpenWorkbook(QString()) != -1;
    if (!result.started)
        result.errors = writer.takeErrors();
    return result;
}

inline void finishExport(SpreadsheetWriter& writer, ExportResult& result) {
    writer.SetVisible(true);
    result.errors = writer.takeErrors();
    result.savedPath = writer.savedPath();
    if (writer.savedOpened())
        result.notice = writer.savedNotice();
}

} // namespace sdelka
