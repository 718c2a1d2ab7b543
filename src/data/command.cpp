#include "data/command.h"

#include <QSqlRecord>

namespace sdelka {

int Command::execute() {
    QSqlQuery& q = statement_.execute();
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

QVariant Command::executeReturning(const QString& column) {
    QSqlQuery& q = statement_.execute();
    QVariant result;
    if (q.next())
        result = q.value(column);
    q.finish();
    return result;
}

namespace {

Command withValues(Database& db, const QString& sql, const QVariantMap& params) {
    Command command(db, QStringLiteral("command"), sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        command.setParam(it.key(), it.value());
    return command;
}

} // namespace

int execute(Database& db, const QString& sql, const QVariantMap& params) {
    return withValues(db, sql, params).execute();
}

QVariant executeReturning(Database& db, const QString& sql, const QString& column,
                          const QVariantMap& params) {
    return withValues(db, sql, params).executeReturning(column);
}

} // namespace sdelka
