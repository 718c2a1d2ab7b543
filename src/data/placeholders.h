#pragma once

#include <QString>
#include <QStringList>

namespace sdelka {

// A statement with its named placeholders (":name") turned into positional ones ("?"), and the
// names in the order of their places, lower-cased. Quoted texts, quoted identifiers and casts
// ("::numeric") are left as they are.
struct PositionalStatement {
    QString sql;
    QStringList names;
    // The same with the places numbered ("$1", "$2", ...), as the server's own protocol has them.
    QString numbered;
};

PositionalStatement toPositional(const QString& sql);

} // namespace sdelka
