/*
 * Turns a path into either decoded text or one sentence for the user that names the file. The path
 * is checked with stat, opened, checked again through the descriptor, read into a bounded buffer
 * and decoded, and the first step that fails ends the read with a refusal. Once the open has
 * succeeded, every way out closes the descriptor.
 */
#include "UI/Editors/SkillFileReader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SkillFileReader {

namespace {
Result refuse(const QString& name, const QString& why) { return Result{std::nullopt, QLatin1Char('"') + name + QLatin1Char('"') + why}; }

Result refuseErrno(const QString& name, int error) {
    if (error == ENOENT || error == ENOTDIR) return refuse(name, QStringLiteral(" doesn't exist."));
    return refuse(name, QStringLiteral(" couldn't be read: ") + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.'));
}

// Empty means the type is acceptable. stat follows links, so a link to a regular file passes and a
// link to a folder is refused as a folder.
std::optional<Result> refuseType(const QString& name, mode_t mode) {
    if (S_ISDIR(mode)) return refuse(name, QStringLiteral(" is a folder, not a text file."));
    if (!S_ISREG(mode)) return refuse(name, QStringLiteral(" isn't a regular file."));
    return std::nullopt;
}

Result refuseSize(const QString& name) { return refuse(name, QStringLiteral(" is larger than 1 MiB.")); }
} // namespace

Result read(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QByteArray local = QFile::encodeName(path);
    struct stat info {};
    // Looked at before opening: opening a FIFO waits for a writer, opening a device may act.
    if (::stat(local.constData(), &info) != 0) return refuseErrno(name, errno);
    if (auto refused = refuseType(name, info.st_mode)) return *refused;
    if (info.st_size > maximumSize) return refuseSize(name);

    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the path since the stat; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuseErrno(name, errno);
    // The file may have been replaced between the look and the open.
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return refuseErrno(name, error);
    }
    if (auto refused = refuseType(name, info.st_mode)) {
        ::close(fd);
        return *refused;
    }
    QByteArray bytes;
    // One byte of room beyond the limit tells full from too large: 1048576 bytes leave the last
    // byte unused and pass, while 1048577 fill the buffer and are refused without reading further.
    bytes.resize(maximumSize + 1);
    qint64 filled = 0;
    while (filled < bytes.size()) {
        // A read may deliver less than asked, so the loop goes on until 0 marks the end of the
        // file.
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return refuseErrno(name, error);
        }
        if (n == 0) break;
        filled += n;
    }
    ::close(fd);
    if (filled > maximumSize) return refuseSize(name); // it grew since the look
    bytes.truncate(filled);
    if (bytes.isEmpty()) return refuse(name, QStringLiteral(" is empty."));

    // Stateless makes a sequence cut off at the end of the file an error instead of a remainder
    // held for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return refuse(name, QStringLiteral(" isn't UTF-8 text."));
    return Result{std::move(text), QString()};
}

} // namespace SkillFileReader
