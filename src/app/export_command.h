#pragma once

#include "core/build_stamp.h"
#include "data/database.h"

#include <QStringList>
#include <QTextStream>

namespace sdelka {

// `sdelka export KIND [--month MM.YYYY | --from DD.MM.YYYY --to DD.MM.YYYY]
// [--kind all|finished|blanks] [--worker ID] --out FILE [--db NAME --server HOST]`: writes a
// month-end file with the screens' own export functions and no window. FILE ends in .xlsx or .pdf;
// it appears whole or not at all. Returns the exit code; a failure is one line on `err`.
int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The connection of `sdelka export` before its options: libpq's environment (PGHOST,
// PGDATABASE, PGUSER, PGPASSWORD, PGPORT) over the program's defaults. Without PGPASSWORD, a
// password file (PGPASSFILE, or .pgpass in the home folder) gives the password, as libpq reads
// it, instead of the program's own.
ConnectionSettings exportConnection();

// What `sdelka export --help` prints.
QString exportHelp();

} // namespace sdelka
