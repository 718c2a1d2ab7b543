#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// What this build needs of the enterprise database, as data: `sdelka db check` compares the
// database with it and `sdelka db upgrade` reports what it added by it. The lists follow
// db/schema.sql and the statements of every subsystem; a test checks them against the
// development schema both ways.
namespace sdelka::schema {

// The version of the program's own objects (db/upgrade.sql) this build knows. `sdelka db
// upgrade` records it in accounts_dep.sdelka_schema; db/schema.sql records the same number.
constexpr int BuildSchemaVersion = 3;

// The program's own table of schema versions.
inline const QString VersionTable = QStringLiteral("accounts_dep.sdelka_schema");

struct RequiredColumn {
    QString name;
    // As PostgreSQL's format_type() names it; a domain over this type will do.
    QString type;
};

// A table or view the program reads or writes, with the columns it uses.
struct RequiredRelation {
    QString schema;
    QString name;
    bool view = false;
    std::vector<RequiredColumn> columns;

    QString qualified() const { return schema + QLatin1Char('.') + name; }
};

// A domain the statements cast to by its bare name (so it lives in public).
struct RequiredDomain {
    QString name;
    QString type;
};

// Reserved rows the program's statements name by id.
struct ReservedRows {
    QString relation; // schema.name
    QString column;
    QList<int> ids;
    // Reads which of :ids (a comma-separated list) are there, as the column "id".
    QString statement;
};

// An index the statements need once the tables hold years of data (db/indexes.sql). It counts as
// there under its own name on its table, or under any name with the same keys.
struct RecommendedIndex {
    QString schema;
    QString table;
    QString name;
    QString keys; // as shown to the administrator
};

// A part of the program an enterprise may install or not: a table, or a trigger on a table.
struct OptionalComponent {
    QString title;
    QString relation; // schema.name
    QString trigger;  // empty for a table
};

const std::vector<RequiredRelation>& requiredRelations();
const std::vector<RequiredDomain>& requiredDomains();
const std::vector<ReservedRows>& reservedRows();
const std::vector<RecommendedIndex>& recommendedIndexes();
const std::vector<OptionalComponent>& optionalComponents();

// The schemas the required relations live in.
QStringList requiredSchemas();

// Whether a column of type `actual` (format_type() text) serves where `required` is needed: the
// same type, or a varchar at least as long (or unbounded, or text) where a varchar is needed.
bool typeFits(const QString& required, const QString& actual);

} // namespace sdelka::schema
