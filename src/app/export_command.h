#pragma once

#include "core/build_stamp.h"

#include <QStringList>
#include <QTextStream>

namespace sdelka {

// `sdelka export KIND [--month MM.YYYY | --from DD.MM.YYYY --to DD.MM.YYYY]
// [--kind all|finished|blanks] [--worker ID] --out FILE [--db NAME --server HOST]`: writes a
// month-end file with the screens' own export functions and no window. FILE ends in .xlsx or .pdf;
// it appears whole or not at all. Returns the exit code; a failure is one line on `err`.
int runExport(const QStringList& arguments, QTextStream& out, QTextStream& err);

// What `sdelka export --help` prints.
QString exportHelp();

} // namespace sdelka
