#pragma once

#include <QString>

namespace sdelka {

// What `sdelka --help` prints: the program's command line, in Russian.
QString programHelp();

} // namespace sdelka
