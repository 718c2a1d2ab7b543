#include "spreadsheet/export_target.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sdelka {

const ExportTarget& ExportTarget::program() {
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

QString ExportTarget::fileFor(const QString& title, const QString& suffix) const {
    if (!file.isEmpty())
        return file;
    return QDir(folder).filePath(
        fileNamePart(title) + QLatin1Char(' ') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + suffix);
}

QString fileNamePart(const QString& title) {
    QString part = title.trimmed();
    for (QChar& ch : part) {
        if (ch.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    }
    return part.isEmpty() ? QStringLiteral("Отчет") : part;
}

} // namespace sdelka
