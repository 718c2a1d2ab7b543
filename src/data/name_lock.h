#pragma once

#include "data/database.h"

namespace sdelka {

// The lock a write of a name that must be unique takes first, inside its transaction: two
// workstations writing the same name of the same catalog (in any letter case, blanks around it
// aside) wait for each other, so the check that the name is free sees what the other wrote.
// Held until the transaction ends.
void lockName(Database& db, const QString& catalog, const QString& name);

// The lock's key: a stable 64-bit hash of the catalog and the upper-cased name.
qint64 nameLockKey(const QString& catalog, const QString& name);

} // namespace sdelka
