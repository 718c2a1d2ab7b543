/*
 * Turns a month's close and reopen history into readable lines and writes the spreadsheet of what
 * changed since the close. The same lines serve the changes screen's label and the report's
 * heading block, so both read alike. The report puts the title, the history lines, one blank row
 * and bold headers above one row per worker and kind.
 */
#include "timesheets/month_close_report.h"

#include "core/calendar.h"
#include "core/wording.h"

namespace sdelka {

// Each history record becomes one line. A record with closed > 0 is a close, and any other record
// is a reopening, which gets its reason appended.
QStringList closeHistoryLines(const DataSet& history) {
    QStringList lines;
    for (int r = 0; r < history.recordCount(); ++r) {
        const bool closed = history.value(r, QStringLiteral("closed")).toInt() > 0;
        // The placeholders take, in order: the state word, the time to the minute, db_user, then
        // app_role, os_user and host in the parentheses, with os_user and host joined by "@".
        QString line = QStringLiteral("%1 %2: %3 (%4, %5@%6)")
                           .arg(closed ? QStringLiteral("Закрыт") : QStringLiteral("Открыт"),
                                history.value(r, QStringLiteral("at"))
                                    .toDateTime()
                                    .toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                history.value(r, QStringLiteral("db_user")).toString(),
                                history.value(r, QStringLiteral("app_role")).toString(),
                                history.value(r, QStringLiteral("os_user")).toString(),
                                history.value(r, QStringLiteral("host")).toString());
        if (!closed)
            line += QStringLiteral(". Причина: ") +
                    history.value(r, QStringLiteral("reason")).toString();
        lines << line;
    }
    return lines;
}

ExportResult exportMonthChanges(const DataSet& changes, const DataSet& history,
                                SpreadsheetWriter& writer, int month, int year) {
    ExportResult result = beginExport(
        writer, monthDocumentName(QStringLiteral("Изменения после закрытия"), month, year));
    if (!result.started)
        return result;
    constexpr auto Bold = SpreadsheetWriter::TextStyle::Bold;
    writer.WriteText(
        1, 1,
        QStringLiteral("Изменения после закрытия: %1 %2").arg(monthNames().at(month - 1)).arg(year),
        Bold);
    // The history lines start at row 2, right under the title.
    int line = 1;
    for (const QString& event : closeHistoryLines(history))
        writer.WriteText(1, ++line, event);
    // One blank row separates the history from the header row.
    line += 2;
    const QStringList titles = {QStringLiteral("Фамилия И.О."),
                                QStringLiteral("Вид"),
                                QStringLiteral("Сумма при закрытии"),
                                QStringLiteral("Сумма сейчас"),
                                QStringLiteral("Разница"),
                                QStringLiteral("Часы при закрытии"),
                                QStringLiteral("Часы сейчас"),
                                QStringLiteral("Разница (ч.)")};
    for (int c = 0; c < titles.size(); ++c)
        writer.WriteText(c + 1, line, titles[c], Bold);
    for (int r = 0; r < changes.recordCount(); ++r) {
        ++line;
        writer.WriteText(1, line, changes.value(r, QStringLiteral("fio")).toString());
        writer.WriteText(2, line, changes.value(r, QStringLiteral("kind_name")).toString());
        // Columns 3–5 hold money read with two decimals. Columns 6–8 hold hours read with six
        // decimals and written as plain numbers.
        int column = 3;
        for (const char* money : {"money_before", "money_after", "money_change"})
            writer.WriteMoney(1, column++, line, changes.decimal<2>(r, QString::fromLatin1(money)));
        for (const char* hours : {"hours_before", "hours_after", "hours_change"})
            writer.WriteNumber(1, column++, line,
                               changes.decimal<6>(r, QString::fromLatin1(hours)).toDouble());
    }
    finishExport(writer, result);
    return result;
}

} // namespace sdelka
