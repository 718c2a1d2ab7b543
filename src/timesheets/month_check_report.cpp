/*
 * Writes the month-check findings into a spreadsheet. Row 1 holds the month title. Below it is a
 * block with one line per kind of finding and its count, then one blank row, a bold header row,
 * and one row per finding. The result's findings count is set after finishExport, from the record
 * count.
 */
#include "timesheets/month_check_report.h"

#include "core/calendar.h"
#include "core/wording.h"
#include "positions/month_check.h"

namespace sdelka {

ExportResult exportMonthCheck(const DataSet& findings, SpreadsheetWriter& writer, int month,
                              int year) {
    ExportResult result =
        beginExport(writer, monthDocumentName(QStringLiteral("Проверка месяца"), month, year));
    if (!result.started)
        return result;
    constexpr auto Bold = SpreadsheetWriter::TextStyle::Bold;
    // month is 1-based, so monthNames() is indexed with month - 1.
    writer.WriteText(
        1, 1, QStringLiteral("Проверка месяца: %1 %2").arg(monthNames().at(month - 1)).arg(year),
        Bold);
    const std::vector<FindingCount> counts = countFindings(findings);
    int line = 1;
    // When nothing was found, a single summary line takes the place of the count block, at row 2.
    if (counts.empty())
        writer.WriteText(1, ++line, findingsSummary(counts));
    for (const FindingCount& c : counts) {
        writer.WriteText(1, ++line, findingKindName(c.kind));
        // Each kind's name goes in column 1 and its count in column 2 of the same row.
        writer.WriteNumber(1, 2, line, c.count);
    }
    // This leaves one blank row. For example, with two kinds at rows 2–3, line becomes 5 and the
    // headers go there, while row 4 stays empty.
    line += 2;
    int column = 0;
    for (const char* title : {"Что найдено", "Работник", "Дата", "Смена", "Подробно"})
        writer.WriteText(++column, line, QString::fromUtf8(title), Bold);
    for (int r = 0; r < findings.recordCount(); ++r) {
        ++line;
        writer.WriteText(
            1, line,
            findingKindName(FindingKind(findings.value(r, QStringLiteral("kind")).toInt())));
        writer.WriteText(2, line, findings.value(r, QStringLiteral("fio")).toString());
        // The date and the shift are written only when the day is valid and the shift is positive;
        // otherwise those cells stay empty.
        if (const QDate day = findings.value(r, QStringLiteral("day")).toDate(); day.isValid())
            writer.WriteDate(1, 3, line, day);
        if (const int shift = findings.value(r, QStringLiteral("shift")).toInt(); shift > 0)
            writer.WriteNumber(1, 4, line, shift);
        writer.WriteText(5, line, findings.value(r, QStringLiteral("detail")).toString());
    }
    finishExport(writer, result);
    result.findings = findings.recordCount();
    return result;
}

} // namespace sdelka
