#pragma once

#include <QStringList>
#include <QTextStream>

namespace sdelka {

// `sdelka db check|upgrade [--db NAME --server HOST]`: compares the database with what this build
// needs, or brings the program's own objects in it up to this build (db/upgrade.sql, compiled
// in). The connection is libpq's environment unless the options name it, as for `sdelka export`.
// Returns the exit code: 0 done (check: all that is required is there), 1 check: something
// required is missing, upgrade: refused or failed, 2 bad options or no connection.
int runDb(const QStringList& arguments, QTextStream& out, QTextStream& err);

// What `sdelka db --help` prints.
QString dbHelp();

// The lines of `sdelka --help` that name the db actions.
QStringList dbUsageLines();

// The path of the upgrade script the program runs (a Qt resource).
QString upgradeScriptPath();

} // namespace sdelka
