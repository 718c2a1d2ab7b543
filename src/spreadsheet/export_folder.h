#pragma once

#include <QString>

namespace sdelka {

// Where spreadsheets and PDF files go: SDELKA_EXPORT_DIR, by default "Sdelka" in the user's
// documents.
QString exportDirectory();
// SDELKA_NO_OPEN=1: files are only saved, never handed to a desktop program or shown.
bool openingDisabled();
// A title as part of a file name: characters that no file system accepts become "_".
QString fileNamePart(const QString& title);

} // namespace sdelka
