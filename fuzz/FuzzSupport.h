#pragma once

// What the targets share: an application object made before the first input, a scratch folder
// of the process that stands in for HOME and the XDG folders (no target touches the real ones),
// and an abort for an input that breaks a rule.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace FuzzSupport {
inline void require(bool holds) {
    if (!holds) std::abort();
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The scratch folder, made on first use and removed when the process ends; in memory where the
// system offers it, since the stores sync every file they write.
inline const QString& scratch() {
    static const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/kestavine-fuzz-XXXXXX"));
    static const QString path = [] {
        require(dir.isValid());
        for (const char* name : {"home", "config", "cache", "data", "runtime"}) require(QDir(dir.path()).mkpath(QLatin1String(name)));
        QFile::setPermissions(dir.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir.path();
    }();
    return path;
}

inline void start(int* argc, char*** argv) {
    const QByteArray root = QFile::encodeName(scratch());
    setenv("HOME", (root + "/home").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    static std::unique_ptr<QCoreApplication> app(new QCoreApplication(*argc, *argv));
}
} // namespace FuzzSupport

// Each target is one file that includes this header: libFuzzer calls this once, before any input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::start(argc, argv);
    return 0;
}
