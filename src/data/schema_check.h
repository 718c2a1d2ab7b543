#pragma once

#include "data/database.h"

#include <optional>
#include <vector>

namespace sdelka::schema {

// How a finding weighs.
enum class Level {
    Ok,           // what is required is there
    Error,        // something required is missing or of another type
    Advice,       // a recommended index is missing
    Installed,    // an optional part is installed
    NotInstalled, // an optional part is not installed
};

// One line of the check: what was looked at and what was found.
struct Finding {
    QString key; // stable over runs: what was looked at, for comparing two checks
    Level level = Level::Ok;
    QString subject;
    QString detail;

    // The line as printed: a mark of the level, the subject and the detail.
    QString line() const;
};

struct CheckReport {
    std::vector<Finding> findings;
    // The highest version recorded in the program's own table; none when the table is missing
    // or empty.
    std::optional<int> schemaVersion;

    int count(Level level) const;
    bool requiredPresent() const { return count(Level::Error) == 0; }
    // What the check prints after its lines.
    QString summary() const;
};

// What a check reads: the catalog only, or also the reserved rows and the version row.
enum class CheckDepth { CatalogOnly, Full };

// Compares the database with what this build needs (schema_requirements.h). It only reads:
// catalog queries, and with Full, selects of the rows the program reserves; a select runs only
// when its table and columns are there, so the check sends no statement that could fail on a
// database it is meant to judge.
CheckReport checkSchema(Database& db, CheckDepth depth = CheckDepth::Full);

} // namespace sdelka::schema
