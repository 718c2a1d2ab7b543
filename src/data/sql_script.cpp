/*
 * Splits SQL scripts into statements that can be sent one by one. splitStatements walks the text,
 * drops comments, ends a statement at each ";" outside quotes, and copies quoted texts and
 * dollar-quoted bodies whole so the semicolons inside them stay put. readScript reads a file as
 * UTF-8 and cuts it at psql backslash lines, splitting each chunk. It follows \i and \ir against
 * the including file's folder, lets \set pass, and refuses any other psql command with
 * ScriptError.
 */
#include "data/sql_script.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace sdelka {

namespace {

bool isTagChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The dollar quote ($$ or $tag$) that starts at `at`, or an empty text when none does ($1 is a
// parameter, not a quote).
QString dollarQuoteAt(const QString& text, qsizetype at) {
    // Scans the tag characters after "$": "$body$" and "$$" are returned, while a "$" that no
    // second "$" closes gives an empty text.
    qsizetype end = at + 1;
    while (end < text.size() && isTagChar(text[end]))
        ++end;
    if (end >= text.size() || text[end] != QLatin1Char('$'))
        return {};
    const QString tag = text.mid(at, end - at + 1);
    // A tag whose first character is a digit, such as "$1$", is a parameter followed by a "$", not
    // a quote.
    if (tag.size() > 2 && tag[1].isDigit())
        return {};
    return tag;
}

} // namespace

QStringList splitStatements(const QString& script) {
    QStringList statements;
    QString current;      // the statement so far, comments left out
    bool content = false; // whether it holds anything but blanks
    // finish drops a statement that holds only blanks, so ";;" or a comment after the last ";"
    // adds nothing.
    const auto finish = [&] {
        if (content)
            statements << current.trimmed();
        current.clear();
        content = false;
    };
    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // Stops at the newline without consuming it, so the line break is still copied and the
            // lines around the comment stay apart.
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // Block comments nest in PostgreSQL.
            int depth = 0;
            do {
                if (script.mid(i, 2) == QLatin1String("/*")) {
                    ++depth;
                    i += 2;
                } else if (script.mid(i, 2) == QLatin1String("*/")) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (i < n && depth > 0);
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char(';')) {
            finish();
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // E'…' texts take backslash escapes; in the others a doubled quote is the quote.
            const bool escapes = c == QLatin1Char('\'') && i > 0 &&
                                 script[i - 1].toLower() == QLatin1Char('e') &&
                                 (i < 2 || !isTagChar(script[i - 2]));
            // In an E'…' text, where the E does not end a longer word, the character after each
            // backslash is skipped so \' does not close it; elsewhere two quote characters in a
            // row stay inside. A quote that is never closed runs to the end.
            while (end < n) {
                if (escapes && script[end] == QLatin1Char('\\')) {
                    end += 2;
                    continue;
                }
                if (script[end] == c) {
                    if (end + 1 < n && script[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c == QLatin1Char('$') && (i == 0 || !isTagChar(script[i - 1]))) {
            // Only a "$" that does not follow a word character can open a quote, so a name such as
            // a$b is left alone; the body runs to the same tag or, if it is never closed, to the
            // end.
            const QString tag = dollarQuoteAt(script, i);
            if (!tag.isEmpty()) {
                const qsizetype close = script.indexOf(tag, i + tag.size());
                end = close < 0 ? n : close + tag.size();
            }
        }
        // Outside quotes the piece is one character; a quoted text is taken whole.
        const QString piece = script.mid(i, end - i);
        current += piece;
        if (!piece.trimmed().isEmpty())
            content = true;
        i = end;
    }
    finish();
    return statements;
}

QStringList readScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScriptError(QStringLiteral("Нет файла %1.").arg(path));
    const QString text = QString::fromUtf8(file.readAll());
    const QString folder = QFileInfo(path).path();
    static const QRegularExpression include(QStringLiteral("^\\\\ir?\\s+(\\S+)\\s*$"));
    QStringList statements;
    QString chunk; // lines since the last psql command
    // A psql command is a line of its own between whole statements, as in the project's scripts.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Only a line whose first non-blank character is a backslash is a psql command; the other
        // lines gather into the chunk with their newline restored.
        if (!trimmed.startsWith(QLatin1Char('\\'))) {
            chunk += line + QLatin1Char('\n');
            continue;
        }
        // The statements before the command are added before those of an included file, keeping
        // the script's order.
        statements << splitStatements(chunk);
        chunk.clear();
        if (const auto m = include.match(trimmed); m.hasMatch())
            statements << readScript(folder + QLatin1Char('/') + m.captured(1));
        else if (!trimmed.startsWith(QLatin1String("\\set ")))
            throw ScriptError(QStringLiteral("Команда psql «%1» в %2 не выполняется программой.")
                                  .arg(trimmed, path));
    }
    // The lines after the last command form the final chunk.
    statements << splitStatements(chunk);
    return statements;
}

} // namespace sdelka
