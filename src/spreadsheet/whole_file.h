#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sdelka {

// Whether a file may take the place of an older one of the same name.
enum class Replace { Allowed, Never };

// What came of writing a file: nothing when it was written, else the one line that tells the
// user why not ("Не удалось записать файл …: нет места на диске"); `exists` when the name was
// taken and the file was not to replace it.
struct WriteFailure {
    QString text;
    bool exists = false;
};

// Writes the bytes into the file whole or not at all: into a new file beside it (with the
// permissions the user's umask gives new files), every write and the closing checked, then
// renamed onto its name. On a failure the new file is removed and an older file of the name
// stays as it was.
std::optional<WriteFailure> writeWholeFile(const QString& path, const QByteArray& bytes,
                                           Replace replace = Replace::Allowed);

// The Russian words for why a file could not be written, from the system's error number.
QString writeErrorCause(int error);

// A file being written is removed when the program is stopped by a signal (Ctrl-C, SIGTERM,
// SIGHUP) before it is in place; the signal then ends the program as it would have. Installed
// once at start-up.
void removeUnfinishedFilesOnSignals();

} // namespace sdelka
