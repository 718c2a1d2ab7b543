/*
 * Checks a database against the program's requirements and collects findings, each with a key, a
 * level, a subject and a detail. Checker reads the catalog once into a Catalog when it is built;
 * run then adds findings for required relations and their columns, domains, at full depth reserved
 * rows and the version row, the recorded schema version, recommended indexes and optional parts,
 * in that order. Relations, columns, domains, indexes and optional parts are judged against the
 * cached catalog. The row and version checks query the database, and only after readable confirms
 * their tables and columns are there. Finding::line and CheckReport::summary turn the findings
 * into text.
 */
#include "data/schema_check.h"

#include "data/dataset.h"
#include "data/schema_requirements.h"
#include "data/schema_statements.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace sdelka::schema {

namespace {

// Ok and Installed print the same mark.
QString mark(Level level) {
    switch (level) {
    case Level::Ok:
    case Level::Installed:
        return QStringLiteral("ок");
    case Level::Error:
        return QStringLiteral("ОШИБКА");
    case Level::Advice:
        return QStringLiteral("СОВЕТ");
    case Level::NotInstalled:
        return QStringLiteral("нет");
    }
    return {};
}

// The rows of one statement, read whole.
std::unique_ptr<DataSet> read(Database& db, const QString& sql, const QVariantMap& params = {}) {
    // Each call opens its own set and has all its rows read before returning it.
    auto set = std::make_unique<DataSet>(db, QStringLiteral("check"), sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        set->setParam(it.key(), it.value());
    set->open();
    return set;
}

QString qualified(const QVariant& schema, const QVariant& name) {
    // Relations are keyed "schema.name" throughout.
    return schema.toString() + QLatin1Char('.') + name.toString();
}

// Index keys compared without regard to blanks and letter case.
QString normalKeys(QString keys) {
    // Example: "(Id,\n Date)" becomes "(id,date)"; tabs and other blanks stay.
    keys.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    return keys.toLower();
}

// Statement parameters use "," between ids, report texts ", ".
QString joined(const QList<int>& ids, const QString& separator = QStringLiteral(", ")) {
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(separator);
}

// What the catalog holds in the program's schemas.
struct Catalog {
    QSet<QString> relations;                             // schema.name
    QHash<QString, std::pair<QString, QString>> columns; // schema.name.column: declared, domain's
    QHash<QString, QString> domains;                     // name: type
    struct Index {
        QString relation, name, keys;
        bool valid;
    };
    std::vector<Index> indexes;
    QHash<QString, bool> triggers; // schema.table.trigger: fires

    // Building a Catalog runs five catalog queries. All but the domain query are limited to the
    // required schemas, passed as one comma-joined text parameter.
    explicit Catalog(Database& db) {
        const QVariantMap inSchemas{
            {QStringLiteral("schemas"), requiredSchemas().join(QLatin1Char(','))}};
        const auto r = read(db, sql::CatalogRelations, inSchemas);
        for (int i = 0; i < r->recordCount(); ++i)
            relations.insert(qualified(r->value(i, 0), r->value(i, 1)));
        const auto c = read(db, sql::CatalogColumns, inSchemas);
        for (int i = 0; i < c->recordCount(); ++i)
            columns.insert(qualified(c->value(i, 0), c->value(i, 1)) + QLatin1Char('.') +
                               c->value(i, 2).toString(),
                           {c->value(i, 3).toString(), c->value(i, 4).toString()});
        const auto d = read(db, sql::CatalogDomains);
        for (int i = 0; i < d->recordCount(); ++i)
            domains.insert(d->value(i, 0).toString(), d->value(i, 1).toString());
        const auto x = read(db, sql::CatalogIndexes, inSchemas);
        for (int i = 0; i < x->recordCount(); ++i)
            indexes.push_back({qualified(x->value(i, 0), x->value(i, 1)), x->value(i, 2).toString(),
                               x->value(i, 3).toString(), x->value(i, 4).toBool()});
        const auto t = read(db, sql::CatalogTriggers, inSchemas);
        for (int i = 0; i < t->recordCount(); ++i)
            triggers.insert(qualified(t->value(i, 0), t->value(i, 1)) + QLatin1Char('.') +
                                t->value(i, 2).toString(),
                            t->value(i, 3).toBool());
    }

    // Whether the column is there with a type that serves.
    bool fits(const QString& relation, const QString& column, const QString& type) const {
        const auto it = columns.find(relation + QLatin1Char('.') + column);
        // A column fits when its declared type serves, or, when the domain's type is not empty,
        // when that type serves; typeFits decides what serves.
        return it != columns.end() &&
               (typeFits(type, it->first) || (!it->second.isEmpty() && typeFits(type, it->second)));
    }
};

class Checker {
public:
    // Building a Checker already reads the whole catalog through catalog_.
    Checker(Database& db, CheckDepth depth) : db_(db), depth_(depth), catalog_(db) {}

    CheckReport run() {
        relations();
        domains();
        // Only the full depth checks reserved rows and the version row, the two checks that read
        // table contents.
        if (depth_ == CheckDepth::Full) {
            reserved();
            versionRow();
        }
        schemaVersion();
        indexes();
        optional();
        return std::move(report_);
    }

private:
    void add(const QString& key, Level level, const QString& subject, const QString& detail = {}) {
        report_.findings.push_back({key, level, subject, detail});
    }

    void relations() {
        for (const RequiredRelation& r : requiredRelations()) {
            const QString what =
                (r.view ? QStringLiteral("представление ") : QStringLiteral("таблица ")) +
                r.qualified();
            // A missing relation gives one error and no finding for any of its columns.
            if (!catalog_.relations.contains(r.qualified())) {
                // Its columns go without saying.
                add(r.qualified(), Level::Error, what, QStringLiteral("нет в базе"));
                continue;
            }
            add(r.qualified(), Level::Ok, what);
            for (const RequiredColumn& c : r.columns) {
                const QString key = r.qualified() + QLatin1Char('.') + c.name;
                const QString subject = QStringLiteral("столбец ") + key;
                const auto it = catalog_.columns.find(key);
                if (it == catalog_.columns.end()) {
                    add(key, Level::Error, subject,
                        QStringLiteral("нет в базе (нужен %1)").arg(c.type));
                } else if (catalog_.fits(r.qualified(), c.name, c.type)) {
                    // The detail is the declared type, followed by the domain's type in brackets
                    // when there is one and the declared type differs from the one required.
                    add(key, Level::Ok, subject,
                        it->second.isEmpty() || it->first == c.type
                            ? it->first
                            : QStringLiteral("%1 (%2)").arg(it->first, it->second));
                } else {
                    add(key, Level::Error, subject,
                        QStringLiteral("%1, а нужен %2").arg(it->first, c.type));
                }
            }
        }
    }

    void domains() {
        for (const RequiredDomain& d : requiredDomains()) {
            // Domains are looked up by bare name and reported under public.
            const QString key = QStringLiteral("public.") + d.name;
            const QString subject = QStringLiteral("домен ") + key;
            const auto it = catalog_.domains.find(d.name);
            if (it == catalog_.domains.end())
                add(key, Level::Error, subject,
                    QStringLiteral("нет в базе (нужен %1)").arg(d.type));
            else if (*it != d.type)
                add(key, Level::Error, subject, QStringLiteral("%1, а нужен %2").arg(*it, d.type));
            else
                add(key, Level::Ok, subject, *it);
        }
    }

    // Whether the relation and the columns a select needs are there as required.
    bool readable(const QString& relation, const QStringList& columns) const {
        // Only a relation listed in requiredRelations can be read; any other gives false. Of the
        // requested columns, only those among the relation's required columns are checked.
        for (const RequiredRelation& r : requiredRelations()) {
            if (r.qualified() != relation)
                continue;
            for (const RequiredColumn& c : r.columns) {
                if (columns.contains(c.name) && !catalog_.fits(relation, c.name, c.type))
                    return false;
            }
            // With the needed columns fitting, the relation itself must still be in the catalog.
            return catalog_.relations.contains(relation);
        }
        return false;
    }

    void reserved() {
        for (const ReservedRows& rows : reservedRows()) {
            const QString key = QStringLiteral("rows:") + rows.relation;
            const QString subject = QStringLiteral("служебные строки %1–%2 в %3")
                                        .arg(rows.ids.front())
                                        .arg(rows.ids.back())
                                        .arg(rows.relation);
            // Without the table or column the select is not run, and an error stands in its place.
            if (!readable(rows.relation, {rows.column})) {
                add(key, Level::Error, subject,
                    QStringLiteral("не проверены: нет таблицы или столбца"));
                continue;
            }
            const auto found =
                read(db_, rows.statement,
                     {{QStringLiteral("ids"), joined(rows.ids, QStringLiteral(","))}});
            // Every id the select returns is struck off: for ids 1, 2, 3 and found rows 1 and 3,
            // missing is 2, and the error lists it.
            QList<int> missing = rows.ids;
            for (int i = 0; i < found->recordCount(); ++i)
                missing.removeAll(found->value(i, 0).toInt());
            if (missing.isEmpty())
                add(key, Level::Ok, subject);
            else
                add(key, Level::Error, subject,
                    QStringLiteral("нет строк %1").arg(joined(missing)));
        }
    }

    void versionRow() {
        const QString key = QStringLiteral("rows:accounts_dep.ver");
        const QString subject = QStringLiteral("строка версии программы в accounts_dep.ver");
        // All three columns must fit before the version row is read.
        if (!readable(QStringLiteral("accounts_dep.ver"),
                      {QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("delim")})) {
            add(key, Level::Error, subject,
                QStringLiteral("не проверена: нет таблицы или столбца"));
            return;
        }
        const auto ver = read(db_, sql::VersionRow);
        // An empty result is reported as a missing row.
        if (ver->isEmpty()) {
            add(key, Level::Error, subject, QStringLiteral("нет строки"));
            return;
        }
        // The build is shown as d.t, each read as an integer.
        add(key, Level::Ok, subject,
            QStringLiteral("сборка %1.%2")
                .arg(ver->value(0, QStringLiteral("d")).toInt())
                .arg(ver->value(0, QStringLiteral("t")).toInt()));
    }

    void schemaVersion() {
        const QString key = QStringLiteral("version");
        const QString subject = QStringLiteral("версия схемы программы");
        if (!readable(VersionTable, {QStringLiteral("version")})) {
            add(key, Level::Error, subject,
                QStringLiteral("не записана: нет таблицы %1 (выполните sdelka db upgrade)")
                    .arg(VersionTable));
            return;
        }
        const auto v = read(db_, sql::SchemaVersion);
        // With no row, value gives a null just as a null version does, so both are reported as not
        // recorded.
        const QVariant recorded = v->value(0, QStringLiteral("version"));
        if (recorded.isNull()) {
            add(key, Level::Error, subject,
                QStringLiteral("не записана (выполните sdelka db upgrade)"));
            return;
        }
        const int version = recorded.toInt();
        // report_.schemaVersion is set only when a version is recorded.
        report_.schemaVersion = version;
        // Equal is Ok. An older version asks for an upgrade, and a newer one asks for a newer
        // program; both are errors.
        if (version == BuildSchemaVersion)
            add(key, Level::Ok, subject, QString::number(version));
        else if (version < BuildSchemaVersion)
            add(key, Level::Error, subject,
                QStringLiteral("%1, а эта сборка ждет %2 (выполните sdelka db upgrade)")
                    .arg(version)
                    .arg(BuildSchemaVersion));
        else
            add(key, Level::Error, subject,
                QStringLiteral("%1 новее, чем знает эта сборка (%2): обновите программу")
                    .arg(version)
                    .arg(BuildSchemaVersion));
    }

    void indexes() {
        for (const RecommendedIndex& x : recommendedIndexes()) {
            const QString table = x.schema + QLatin1Char('.') + x.table;
            const QString key = QStringLiteral("index:") + x.schema + QLatin1Char('.') + x.name;
            const QString subject =
                QStringLiteral("индекс %1 на %2 (%3)").arg(x.name, table, x.keys);
            const auto on = [&](const Catalog::Index& i) { return i.relation == table; };
            const auto named =
                std::find_if(catalog_.indexes.begin(), catalog_.indexes.end(),
                             [&](const auto& i) { return on(i) && i.name == x.name; });
            // Any valid index on the same table with the same keys counts, whatever its name.
            const auto same =
                std::find_if(catalog_.indexes.begin(), catalog_.indexes.end(), [&](const auto& i) {
                    return on(i) && i.valid && normalKeys(i.keys) == normalKeys(x.keys);
                });
            // The order decides the level. A valid index with the name is Ok; otherwise a valid
            // one with the same keys under another name is Ok; otherwise an invalid one with the
            // name is advice to drop it; otherwise the index is missing. Example: no index under
            // the name, but a valid one on "(A,b)" for recommended "(a, b)": Ok, naming the other
            // index.
            if (named != catalog_.indexes.end() && named->valid)
                add(key, Level::Ok, subject);
            else if (same != catalog_.indexes.end())
                add(key, Level::Ok, subject, QStringLiteral("есть под именем %1").arg(same->name));
            else if (named != catalog_.indexes.end())
                add(key, Level::Advice, subject,
                    QStringLiteral("неисправен (INVALID): удалите его, sdelka db upgrade создаст "
                                   "заново"));
            else
                add(key, Level::Advice, subject,
                    QStringLiteral("нет (рекомендуется; создаст sdelka db upgrade)"));
        }
    }

    void optional() {
        for (const OptionalComponent& p : optionalComponents()) {
            // An empty trigger name marks the component as a table.
            const bool trigger = !p.trigger.isEmpty();
            const QString key = QStringLiteral("optional:") + p.relation +
                                (trigger ? QLatin1Char('.') + p.trigger : QString());
            const QString subject =
                trigger
                    ? QStringLiteral("%1 (триггер %2 на %3)").arg(p.title, p.trigger, p.relation)
                    : QStringLiteral("%1 (таблица %2)").arg(p.title, p.relation);
            if (!trigger) {
                const bool there = catalog_.relations.contains(p.relation);
                add(key, there ? Level::Installed : Level::NotInstalled, subject,
                    there ? QStringLiteral("установлено") : QStringLiteral("не установлено"));
                continue;
            }
            // Trigger keys are "schema.table.trigger", so this matches only when p.relation is the
            // qualified table.
            const auto it = catalog_.triggers.find(p.relation + QLatin1Char('.') + p.trigger);
            if (it == catalog_.triggers.end())
                add(key, Level::NotInstalled, subject, QStringLiteral("не установлено"));
            else if (!*it)
                add(key, Level::NotInstalled, subject, QStringLiteral("установлено, но отключено"));
            else
                add(key, Level::Installed, subject, QStringLiteral("установлено"));
        }
    }

    Database& db_;
    CheckDepth depth_;
    Catalog catalog_;
    CheckReport report_;
};

} // namespace

QString Finding::line() const {
    // Mark padded to seven characters so subjects line up, then the subject, then ": " and the
    // detail when there is one.
    return mark(level).leftJustified(7) + subject +
           (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
}

int CheckReport::count(Level level) const {
    return int(std::count_if(findings.begin(), findings.end(),
                             [level](const Finding& f) { return f.level == level; }));
}

QString CheckReport::summary() const {
    // Required counts Ok and Error findings. Advice counts recommended indexes missing or invalid,
    // out of all recommended indexes. Parts counts Installed and NotInstalled.
    const int required = count(Level::Ok) + count(Level::Error);
    const int advice = count(Level::Advice);
    const int parts = count(Level::Installed) + count(Level::NotInstalled);
    QString text = QStringLiteral("Итого: обязательного проверено %1, ошибок %2; рекомендуемых "
                                  "индексов нет %3 из %4; необязательных частей установлено %5 "
                                  "из %6.\n")
                       .arg(required)
                       .arg(count(Level::Error))
                       .arg(advice)
                       .arg(int(recommendedIndexes().size()))
                       .arg(count(Level::Installed))
                       .arg(parts);
    // The closing sentence depends on requiredPresent.
    text +=
        requiredPresent()
            ? QStringLiteral("Всё обязательное на месте: программа может работать с этой базой.")
            : QStringLiteral("Не хватает обязательного: программа не сможет работать с этой "
                             "базой, пока ошибки не исправлены.");
    return text;
}

CheckReport checkSchema(Database& db, CheckDepth depth) {
    // Each call builds a new Checker and so reads the catalog anew.
    return Checker(db, depth).run();
}

} // namespace sdelka::schema
