#pragma once

#include "data/dataset.h"
#include "spreadsheet/export_result.h"

#include <QStringList>

namespace sdelka {

// A month's closes and reopenings as lines to read: "Закрыт 05.12.2026 14:30: sys (полный
// доступ, ivanova@ws-3)", "Открыт 07.12.2026 09:10: … Причина: поздняя поправка мастера".
QStringList closeHistoryLines(const DataSet& history);

// What changed since the close as a spreadsheet: the month and its closes and reopenings above,
// then per worker and kind the money and hours at the close, now and the difference.
ExportResult exportMonthChanges(const DataSet& changes, const DataSet& history,
                                SpreadsheetWriter& writer, int month, int year);

} // namespace sdelka
