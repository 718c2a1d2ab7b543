/*
 * Writes the journal records into a spreadsheet: a bold heading naming the period in row 1, bold
 * column titles in row 2 that stay frozen, then one row per record from row 3. Seven text columns
 * are read by field name, and an eighth column holds the record's date. The filter's end is one
 * day past the last day shown, so the heading steps back a day.
 */
#include "timesheets/journal_report.h"

#include "core/wording.h"

namespace sdelka {

ExportResult exportJournal(const DataSet& records, SpreadsheetWriter& writer,
                           const JournalFilter& filter) {
    ExportResult result = beginExport(
        writer, periodDocumentName(QStringLiteral("Журнал изменений"), filter.from, filter.to));
    if (!result.started)
        return result;
    constexpr auto Bold = SpreadsheetWriter::TextStyle::Bold;
    const QString format = QStringLiteral("dd.MM.yyyy");
    // filter.to is the day after the last one chosen, because JournalScreen::filter adds a day.
    // addDays(-1) brings it back, so a "to" of 01.06 prints 31.05.
    writer.WriteText(1, 1,
                     QStringLiteral("Журнал изменений: %1 – %2")
                         .arg(filter.from.toString(format), filter.to.addDays(-1).toString(format)),
                     Bold);
    // Each pair is a column title and the field it reads; the position in the array gives the
    // spreadsheet column, 1 to 7.
    const std::pair<const char*, const char*> columns[] = {
        {"Когда", "at_text"},  {"Запись", "kind_name"},       {"Действие", "action_name"},
        {"Работник", "fio"},   {"Что изменилось", "changes"}, {"Пользователь", "who"},
        {"Причина", "reason"},
    };
    int column = 0;
    for (const auto& [title, field] : columns)
        writer.WriteText(++column, 2, QString::fromUtf8(title), Bold);
    writer.FreezeRows(2);
    std::vector<int> fields;
    for (const auto& c : columns)
        fields.push_back(records.fieldIndex(QString::fromLatin1(c.second)));
    const int day = records.fieldIndex(QStringLiteral("day"));
    for (int r = 0; r < records.recordCount(); ++r) {
        for (std::size_t c = 0; c < fields.size(); ++c)
            writer.WriteText(int(c) + 1, r + 3, records.value(r, fields[c]).toString());
        // The date goes into column fields.size() + 1, which is 8, right after the text columns; a
        // record without a valid day leaves that cell empty.
        if (const QDate d = records.value(r, day).toDate(); d.isValid())
            writer.WriteDate(1, int(fields.size()) + 1, r + 3, d);
    }
    // The title of the date column is written after the loop, in the same bold title row as the
    // others.
    writer.WriteText(int(fields.size()) + 1, 2, QStringLiteral("Дата записи"), Bold);
    finishExport(writer, result);
    return result;
}

} // namespace sdelka
