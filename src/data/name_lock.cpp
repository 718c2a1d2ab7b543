#include "data/name_lock.h"

#include "data/command.h"

namespace sdelka {

qint64 nameLockKey(const QString& catalog, const QString& name) {
    // FNV-1a over the UTF-8 text: the same key on every workstation, whatever its Qt build.
    const QByteArray text = (catalog + QLatin1Char('\n') + name.trimmed().toUpper()).toUtf8();
    quint64 hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= quint64(quint8(c));
        hash *= 1099511628211ULL;
    }
    return qint64(hash);
}

void lockName(Database& db, const QString& catalog, const QString& name) {
    execute(db, QStringLiteral("select pg_advisory_xact_lock(:key)"),
            {{QStringLiteral("key"), nameLockKey(catalog, name)}});
}

} // namespace sdelka
