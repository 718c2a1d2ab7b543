#pragma once

#include <QString>

namespace sdelka {

// What a picker (a catalog list in a choosing mode) hands back to the screen that opened it.
struct CatalogChoice {
    int id = 0;
    QString name;
};

} // namespace sdelka
