#include "data/schema_upgrade.h"

#include "data/command.h"
#include "data/name_lock.h"
#include "data/schema_check.h"
#include "data/schema_statements.h"

#include <QHash>

#include <algorithm>
#include <cstdio>

namespace sdelka::schema {

namespace {

// Sends one statement of the script as it is written: DDL has no parameters and is not prepared.
void send(Database& db, const QString& statement) {
    try {
        db.execute(statement);
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("%1: %2").arg(
            statement.section(QLatin1Char('\n'), 0, 0).simplified(), e.text().simplified()));
    }
}

bool present(Level level) {
    return level == Level::Ok || level == Level::Installed;
}

} // namespace

UpgradeOutcome upgradeSchema(Database& db, const QStringList& statements, int version) {
    db.ensureConnected();
    Transaction transaction(db);
    lockName(db, QStringLiteral("schema"), QStringLiteral("upgrade"));
    // Behind a workstation's long transaction the upgrade would wait, and every workstation
    // would wait behind the upgrade's own locks: it gives up instead, and can be run again.
    send(db, QStringLiteral("set local lock_timeout = '30s'"));
    // What the script skips as already there is no news: the upgrade says what it created.
    send(db, QStringLiteral("set local client_min_messages = warning"));

    const CheckReport before = checkSchema(db, CheckDepth::CatalogOnly);
    if (before.schemaVersion && *before.schemaVersion > version)
        throw Refusal(QStringLiteral("База в версии схемы %1, а эта сборка знает только версию %2: "
                                     "обновите программу. База не изменена.")
                          .arg(*before.schemaVersion)
                          .arg(version));
    for (const QString& statement : statements)
        send(db, statement);
    const CheckReport after = checkSchema(db, CheckDepth::CatalogOnly);

    UpgradeOutcome outcome;
    outcome.versionBefore = before.schemaVersion;
    outcome.version = before.schemaVersion.value_or(version);
    QHash<QString, Level> was;
    for (const Finding& f : before.findings)
        was.insert(f.key, f.level);
    QStringList newRelations;
    for (const Finding& f : after.findings) {
        if (!present(f.level) || (was.contains(f.key) && present(was.value(f.key))))
            continue;
        // The columns of a table it created go without saying.
        const bool ofNewRelation =
            std::any_of(newRelations.begin(), newRelations.end(),
                        [&](const QString& r) { return f.key.startsWith(r + QLatin1Char('.')); });
        if (ofNewRelation)
            continue;
        if (f.level == Level::Installed) {
            outcome.installed << f.subject;
        } else {
            outcome.created << f.subject;
            newRelations << f.key;
        }
    }
    const bool changed = !outcome.created.isEmpty() || !outcome.installed.isEmpty();
    if (!before.schemaVersion || *before.schemaVersion < version || changed) {
        outcome.recordedBy =
            executeReturning(db, sql::RecordSchemaVersion, QStringLiteral("applied_by"),
                             {{QStringLiteral("version"), version}})
                .toString();
        outcome.version = version;
    }
    transaction.commit();
    return outcome;
}

} // namespace sdelka::schema
