#pragma once

#include <QString>

namespace sdelka {

// Where spreadsheets and PDF files go: SDELKA_EXPORT_DIR, by default "Sdelka" in the user's
// documents.
QString exportDirectory();

// Where an export's file goes: a new file named for what it holds and when, in a folder (the
// screens), or exactly the file given, replacing an older one (the command line); and whether
// it is handed to the desktop's program afterwards.
struct ExportTarget {
    QString folder;
    QString file;
    bool open = false;

    // The screens' target as the environment sets it.
    static ExportTarget fromEnvironment();
    static ExportTarget exactly(const QString& file) { return {{}, file, false}; }
};
// SDELKA_NO_OPEN=1: files are only saved, never handed to a desktop program or shown.
bool openingDisabled();
// A title as part of a file name: characters that no file system accepts become "_".
QString fileNamePart(const QString& title);

} // namespace sdelka
