/*
 * Scans a statement once, writing two copies side by side: one with "?" places and one with
 * numbered "$n" places, while collecting the placeholder names in order. Quoted parts and "::"
 * casts are copied whole, so a colon in them never starts a placeholder. Example: "select :Id::int
 * where a = ':x' and b = :id" gives "select ?::int where a = ':x' and b = ?", "$1" and "$2" in the
 * numbered copy, and names id, id; each occurrence gets its own place.
 */
#include "data/placeholders.h"

namespace sdelka {

namespace {
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

PositionalStatement toPositional(const QString& sql) {
    PositionalStatement out;
    out.sql.reserve(sql.size());
    out.numbered.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copy a quoted text or identifier whole; a doubled quote stays inside it.
            const qsizetype start = i;
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    // A doubled quote ('it''s') stays inside the text, so the scan steps over
                    // both.
                    if (i + 1 < n && sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
            out.sql += QStringView(sql).mid(start, i - start + 1);
            out.numbered += QStringView(sql).mid(start, i - start + 1);
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            out.sql += QLatin1String("::");
            out.numbered += QLatin1String("::");
            ++i;
            continue;
        }
        // A name must not begin with a digit, so ":1" is copied as text.
        if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1]) && !sql[i + 1].isDigit()) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            out.names << sql.mid(i + 1, end - i - 1).toLower();
            out.sql += QLatin1Char('?');
            out.numbered += QLatin1Char('$') + QString::number(out.names.size());
            // The loop's own step then moves past the name.
            i = end - 1;
            continue;
        }
        out.sql += c;
        out.numbered += c;
    }
    return out;
}

} // namespace sdelka
