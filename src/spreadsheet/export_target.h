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

    // The file of a document of this name: the given one, or the name in the folder,
    // "{name}{suffix}", and for a further copy "{name} ({copy}){suffix}".
    QString fileFor(const QString& name, const QString& suffix, int copy = 1) const;
    // The first of those names no file has taken yet, to suggest where the user picks a file.
    QString freeFileFor(const QString& name, const QString& suffix) const;
    // The folder the file goes into.
    QString directory() const;
};

// A document's name as a file name: a character that some file system refuses becomes one that
// reads the same ("ср./сд." becomes "ср.-сд.", "Табель: март" becomes "Табель - март").
QString fileNamePart(const QString& name);

} // namespace sdelka
