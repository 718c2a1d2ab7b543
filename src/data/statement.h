#pragma once

#include "data/database.h"
#include "data/placeholders.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace sdelka {

// One statement text with its named parameters, matched without regard to letter case. Its
// prepared form on the server is the connection's.
class Statement {
public:
    Statement(Database& db, const QString& sql = {});
    // A statement of no database, for rows held in memory: sending it throws DatabaseError.
    Statement() = default;

    // A new text drops the parameters set for the old one; the same text keeps them.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }

    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    bool hasParam(const QString& name) const;

    Database& database() const;
    // The statement and its current values as they are sent (data/batch.h); throws
    // DatabaseError for an empty text.
    Database::Sent sent() const;

private:
    QVariant boundValue(const QString& name) const;

    Database* db_ = nullptr;
    QString sql_;
    PositionalStatement positional_;
    QHash<QString, QVariant> params_;
};

} // namespace sdelka
