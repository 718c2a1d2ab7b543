#include "spreadsheet/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sdelka {

namespace {

// The file being written, for the signal handler, which may only read plain memory.
char pendingPath[PATH_MAX + 1];
volatile std::sig_atomic_t pending = 0;

void markPending(const QByteArray& path) {
    pending = 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(path.size()), PATH_MAX);
    std::memcpy(pendingPath, path.constData(), n);
    pendingPath[n] = '\0';
    pending = 1;
}

void onStopSignal(int signal) {
    if (pending)
        ::unlink(pendingPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Every byte written, a write cut short by a signal or a partial write taken up again.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// The name on the file, without replacing one that is there when that is not allowed.
int putInPlace(const char* from, const char* to, Replace replace) {
    if (replace == Replace::Allowed)
        return ::rename(from, to);
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the no-replace rename: a link fails the same way on a taken name.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

} // namespace

QString writeErrorCause(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("нет места на диске");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EROFS:
        return QStringLiteral("диск только для чтения");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("нет такой папки");
    case EFBIG:
        return QStringLiteral("файл слишком велик");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case EEXIST:
        return QStringLiteral("файл с таким именем уже есть");
    default:
        return QStringLiteral("ошибка записи (код %1)").arg(error);
    }
}

std::optional<WriteFailure> writeWholeFile(const QString& path, const QByteArray& bytes,
                                           Replace replace) {
    const QFileInfo target(path);
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    const auto failure = [&](int error) {
        return WriteFailure{
            QStringLiteral("Не удалось записать файл %1: %2")
                .arg(QDir::toNativeSeparators(target.absoluteFilePath()), writeErrorCause(error)),
            error == EEXIST};
    };
    // A hidden file beside the target, so that the rename stays on one file system.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(
            target.absolutePath() + QStringLiteral("/.") + target.fileName() +
            QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() % 1000000, 6, 10,
                                      QLatin1Char('0')));
        markPending(temporary);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        pending = 0;
        return failure(error);
    }
    int error = 0;
    if (!writeAll(fd, bytes))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && putInPlace(temporary.constData(), finalName.constData(), replace) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    pending = 0;
    if (error != 0)
        return failure(error);
    return std::nullopt;
}

void removeUnfinishedFilesOnSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, onStopSignal);
}

} // namespace sdelka
