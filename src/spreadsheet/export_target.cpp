/*
 * Decides where exported files go. The screens' target is built once from the environment. A name
 * becomes a safe file name, and numbered copies are tried until one is free.
 */
#include "spreadsheet/export_target.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sdelka {

const ExportTarget& ExportTarget::program() {
    // Computed on the first call and kept for the program's run. Opening stays on unless
    // SDELKA_NO_OPEN is exactly "1".
    static const ExportTarget target = [] {
        QString folder = qEnvironmentVariable("SDELKA_EXPORT_DIR");
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                     QStringLiteral("/Sdelka");
        return ExportTarget{
            folder, {}, qEnvironmentVariable("SDELKA_NO_OPEN") != QLatin1String("1")};
    }();
    return target;
}

QString ExportTarget::directory() const {
    return file.isEmpty() ? folder : QFileInfo(file).absolutePath();
}

QString ExportTarget::fileFor(const QString& name, const QString& suffix, int copy) const {
    if (!file.isEmpty())
        return file;
    // Copy 1 gets no number: "Отчет" with ".xlsx" is "Отчет.xlsx", and copy 3 is "Отчет (3).xlsx".
    const QString numbered = copy > 1 ? QStringLiteral(" (%1)").arg(copy) : QString();
    return QDir(folder).filePath(fileNamePart(name) + numbered + suffix);
}

QString ExportTarget::freeFileFor(const QString& name, const QString& suffix) const {
    QString candidate = fileFor(name, suffix);
    // With an exact file the loop never runs. Otherwise copies 2 to 999 are tried, and when all
    // are taken the 999th name comes back.
    for (int copy = 2; file.isEmpty() && QFileInfo::exists(candidate) && copy < 1000; ++copy)
        candidate = fileFor(name, suffix, copy);
    return candidate;
}

QString fileNamePart(const QString& name) {
    QString part;
    for (const QChar ch : name) {
        switch (ch.unicode()) {
        case '/':
        case '\\':
        case '|':
            part += QLatin1Char('-');
            break;
        case ':':
            part += QStringLiteral(" -");
            break;
        case '"':
            part += QLatin1Char('\'');
            break;
        case '<':
            part += QLatin1Char('(');
            break;
        case '>':
            part += QLatin1Char(')');
            break;
        case '*':
            part += QLatin1Char('x');
            break;
        case '?':
            // A question mark is dropped with nothing in its place.
            break;
        default:
            part += ch.unicode() < 0x20 ? QLatin1Char(' ') : ch;
        }
    }
    part = part.simplified();
    return part.isEmpty() ? QStringLiteral("Отчет") : part;
}

} // namespace sdelka
