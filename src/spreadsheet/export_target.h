#pragma once

#include <QString>

namespace sdelka {

// Where an export's file goes: a new file named for what it holds, in a folder (the screens),
// or exactly the file given, replacing an older one (the command line); and whether it is
// handed to the desktop's program afterwards.
struct ExportTarget {
    QString folder;
    QString file;
    bool open = false;

    // The screens' target, from the environment as it was when the program started:
    // SDELKA_EXPORT_DIR (by default "Sdelka" in the user's documents), and opened unless
    // SDELKA_NO_OPEN=1.
    static const ExportTarget& program();
    static ExportTarget exactly(const QString& file) { return {{}, file, false}; }

    // The file of a document with this title: the given one, or a new name in the folder,
    // "{title} {yyyy-MM-dd HH-mm-ss}{suffix}".
    QString fileFor(const QString& title, const QString& suffix) const;
    // The folder the file goes into.
    QString directory() const;
};

// A title as part of a file name: characters that no file system accepts become "_".
QString fileNamePart(const QString& title);

} // namespace sdelka
