#pragma once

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

} // namespace sdelka
