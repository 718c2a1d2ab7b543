#pragma once

#include <QDate>
#include <QString>

namespace sdelka {

// A count with its noun in the Russian form the number wants: "1 запись", "3 записи",
// "11 записей", "21 запись".
inline QString countOf(qint64 n, const QString& one, const QString& few, const QString& many) {
    const qint64 tens = (n < 0 ? -n : n) % 100;
    const qint64 units = tens % 10;
    const QString& noun = (units == 1 && tens != 11)                               ? one
                          : (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) ? few
                                                                                   : many;
    return QString::number(n) + QLatin1Char(' ') + noun;
}

// What a rebuild tells when it is done: "Табель за Март 2026 перестроен: 12 строк."
inline QString rebuiltText(const QString& month, qint64 rows) {
    return QStringLiteral("Табель за %1 перестроен: %2.")
        .arg(month, countOf(rows, QStringLiteral("строка"), QStringLiteral("строки"),
                            QStringLiteral("строк")));
}

// A document named with its month, as its file is named: "Табель сделка 11.2026".
inline QString monthDocumentName(const QString& what, int month, int year) {
    return QStringLiteral("%1 %2.%3").arg(what).arg(month, 2, 10, QLatin1Char('0')).arg(year);
}
// A document named with its period, from `from` to the day before `to`:
// "Отчет по рабочим 01.11.2026–30.11.2026"; one day is named once.
inline QString periodDocumentName(const QString& what, const QDate& from, const QDate& to) {
    const QString format = QStringLiteral("dd.MM.yyyy");
    const QDate last = to.addDays(-1);
    if (last <= from)
        return what + QLatin1Char(' ') + from.toString(format);
    return QStringLiteral("%1 %2–%3").arg(what, from.toString(format), last.toString(format));
}

// The label of a group's total, and of the grand total after the groups: a different word, so
// that the last line is not read as the last group's total.
inline QString groupTotalLabel() {
    return QStringLiteral("ИТОГО:");
}
inline QString grandTotalLabel() {
    return QStringLiteral("ВСЕГО:");
}

} // namespace sdelka
