#include "data/statement.h"

namespace sdelka {

Statement::Statement(Database& db, const QString& sql) : db_(&db) {
    setSql(sql);
}

Database& Statement::database() const {
    if (!db_)
        throw DatabaseError(QStringLiteral("Строки в памяти не связаны с базой данных."));
    return *db_;
}

void Statement::setSql(const QString& sql) {
    if (sql == sql_ && !sql.isEmpty())
        return;
    sql_ = sql;
    positional_ = toPositional(sql);
    // A new text starts without the values of the one before: a value left over from another
    // statement must never reach this one under a name they happen to share.
    params_.clear();
}

void Statement::setParam(const QString& name, const QVariant& value) {
    params_.insert(name.toLower(), value);
}

QVariant Statement::param(const QString& name) const {
    return params_.value(name.toLower());
}

bool Statement::hasParam(const QString& name) const {
    return params_.contains(name.toLower());
}

QVariant Statement::boundValue(const QString& name) const {
    // An empty text is an empty text, never NULL; only a value left unset is NULL.
    QVariant value = params_.value(name);
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        value = QStringLiteral("");
    return value;
}

Database::Sent Statement::sent() const {
    if (sql_.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Пустой текст запроса."));
    Database::Sent s{positional_.numbered, {}};
    for (const QString& name : positional_.names)
        s.values.push_back(boundValue(name));
    return s;
}

} // namespace sdelka
