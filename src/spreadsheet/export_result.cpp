/*
 * Wraps a spreadsheet writer's workbook into one result. beginExport opens it, finishExport saves
 * it and gathers errors, path and open flag, and showExportResult presents them.
 */
#include "spreadsheet/export_result.h"

#include "widgets/desktop.h"
#include "widgets/messages.h"

#include <QDir>

namespace sdelka {

ExportResult beginExport(SpreadsheetWriter& writer, const QString& title) {
    writer.setTitle(title);
    ExportResult result;
    // The file name must be empty, because the writer refuses any other and places the file by its
    // own target.
    result.started = writer.OpenWorkbook(QString()) != -1;
    if (!result.started)
        result.errors = writer.takeErrors();
    return result;
}

void finishExport(SpreadsheetWriter& writer, ExportResult& result) {
    // Making it visible saves the workbook, so errors taken afterwards include any save failure.
    writer.SetVisible(true);
    result.errors = writer.takeErrors();
    result.savedPath = writer.savedPath();
    result.open = writer.target().open;
}

void showExportResult(const ExportResult& result) {
    for (const SpreadsheetMessage& error : result.errors)
        showError(error.text, error.caption);
    if (result.savedPath.isEmpty() || !result.open)
        return;
    openWithDesktop(result.savedPath);
    showInformation(
        QStringLiteral("Файл сохранен: %1").arg(QDir::toNativeSeparators(result.savedPath)),
        QStringLiteral("Excel"));
}

} // namespace sdelka
