#pragma once

#include "data/database.h"

#include <QStringList>

#include <optional>

namespace sdelka::schema {

// What an upgrade did.
struct UpgradeOutcome {
    std::optional<int> versionBefore; // none when never recorded
    int version = 0;                  // the version the database is at now
    // What appeared: "таблица accounts_dep.sdelka_schema", "индекс … на … (…)", and the optional
    // parts it installed.
    QStringList created;
    QStringList installed;
    // The database user the new version was recorded for; empty when nothing changed and no
    // version was recorded.
    QString recordedBy;
};

// Brings the database to `version` with the statements of the upgrade script, all in one
// transaction under a lock of its own, so two upgrades never run at once and a statement the
// server refuses leaves nothing behind (DatabaseError carries the statement and the server's
// text). A database recorded at a newer version than `version` is refused with a Refusal before
// anything is sent. The version is recorded when it was older or missing, or when the script
// created anything; a second run finds everything there and records nothing.
UpgradeOutcome upgradeSchema(Database& db, const QStringList& statements, int version);

} // namespace sdelka::schema
