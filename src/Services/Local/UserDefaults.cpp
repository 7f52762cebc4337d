/*
 * Keeps typed values in memory and mirrors them to one JSON file. load() sorts the members of the
 * file into m_values when fromJson() knows their type and into m_others otherwise; save() merges
 * the two back into one object, and set() keeps a key from being in both. What load() found at the
 * path is held in m_fileState and decides whether save() may write, must first move the old file
 * away, or has to refuse. Reads are answered from memory alone.
 */
#include "Services/Local/UserDefaults.h"

#include "Utilities/UserDirectories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kDataTag = QStringLiteral("$data");

std::unique_ptr<UserDefaults>& standardInstance() {
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}
QString& standardPathOverride() {
    static QString path;
    return path;
}

std::optional<UserDefaults::Value> fromJson(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return UserDefaults::Value(json.toBool());
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // The smallest qint64 doubles as the marker for "not an integer": 3 gives the integer 3,
        // while 2.5 gives the marker and stays a double. A stored 2.0 therefore comes back as the
        // integer 2.
        const qint64 i = json.toInteger(std::numeric_limits<qint64>::min());
        if (i != std::numeric_limits<qint64>::min() && static_cast<double>(i) == d)
            return UserDefaults::Value(i);
        return UserDefaults::Value(d);
    }
    case QJsonValue::String:
        return UserDefaults::Value(json.toString());
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        // Just the one-member form counts as data: {"$data": "aGk="} gives the two bytes "hi". An
        // object with a second member or with invalid base64 is reported as unknown, so load()
        // keeps it in m_others.
        if (o.size() == 1 && o.value(kDataTag).isString()) {
            auto decoded = QByteArray::fromBase64Encoding(o.value(kDataTag).toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) return UserDefaults::Value(*decoded);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QJsonValue toJson(const UserDefaults::Value& value) {
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QByteArray>) {
                return QJsonObject{{kDataTag, QString::fromLatin1(v.toBase64())}};
            } else if constexpr (std::is_same_v<V, double>) {
                // JSON has no NaN or infinity, so such a value is written as 0; m_values keeps the
                // original until the next load().
                return std::isfinite(v) ? QJsonValue(v) : QJsonValue(0.0);
            } else {
                return QJsonValue(v);
            }
        },
        value);
}
} // namespace

UserDefaults::UserDefaults(QString filePath) : m_path(std::move(filePath)) { load(); }

QString UserDefaults::defaultPath() {
    return UserDirectories::configHome() + QStringLiteral("/kestavine/defaults.json");
}

// The next standard() call builds a store on the new path. A reference obtained from standard()
// before this call dangles after it, so choose the path before anyone keeps one.
void UserDefaults::setStandardPath(const QString& filePath) {
    standardPathOverride() = filePath;
    standardInstance().reset();
}

UserDefaults& UserDefaults::standard() {
    auto& instance = standardInstance();
    if (!instance) {
        const QString path = standardPathOverride().isEmpty() ? defaultPath() : standardPathOverride();
        instance = std::make_unique<UserDefaults>(path);
    }
    return *instance;
}

void UserDefaults::load() {
    // Values that live in memory only, because their save failed, are dropped here as well.
    m_values.clear();
    m_others = {};
    // Only a file that is not there is an empty store; one we may not read is not ours to replace.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_fileState = errno == ENOENT ? FileState::missing : FileState::unreadable;
        return;
    }
    QFile file;
    QByteArray bytes;
    const bool read = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) &&
                      (bytes = file.readAll(), file.error() == QFileDevice::NoError);
    // QFile takes over the descriptor only when open() succeeds; after a failed open() it is still
    // ours to close.
    if (!file.isOpen()) ::close(fd);
    if (!read) {
        m_fileState = FileState::unreadable;
        return;
    }
    m_fileState = FileState::read;
    if (bytes.isEmpty()) return; // nothing to lose
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        m_fileState = FileState::notAnObject;
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto v = fromJson(it.value())) m_values.insert(it.key(), *v);
        else m_others.insert(it.key(), it.value());
    }
}

void UserDefaults::reload() { load(); }

bool UserDefaults::keepAside() {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = m_path + QStringLiteral(".unreadable-") + stamp;
    // exists() follows links and is false for a dangling one, hence the second test; rename()
    // would silently replace whatever has the name. A taken name gets -2, then -3, and so on.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = m_path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    return ::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) == 0;
}

void UserDefaults::save() {
    // Counts as failed until commit() succeeds, so the early returns below report a failed write.
    m_lastWriteOK = false;
    if (m_fileState == FileState::unreadable) return;
    // QSaveFile renames a temporary file over the old one, which needs write permission on the
    // directory alone, so the file's own permission is tested by hand. ENOENT passes, as a file
    // deleted since load() has nothing to protect.
    const QByteArray path = QFile::encodeName(m_path);
    // A file we may read but not write keeps its contents and its mode.
    if (m_fileState != FileState::missing && ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0 &&
        errno != ENOENT)
        return;
    if (m_fileState == FileState::notAnObject) {
        if (!keepAside()) return;
        m_fileState = FileState::missing;
    }
    const QString directory = QFileInfo(m_path).absolutePath();
    // mkpath() makes the parents with default modes, mkdir() only the last level. Neither result
    // is checked, because a directory that could not be made shows up as a failed open() below.
    if (!QFileInfo(directory).isDir()) {
        QDir().mkpath(QFileInfo(directory).absolutePath());
        ::mkdir(QFile::encodeName(directory).constData(), 0700); // a new one is this user's only
    }
    QJsonObject root = m_others;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) root.insert(it.key(), toJson(it.value()));
    QSaveFile file(m_path);
    m_lastWriteOK = file.open(QIODevice::WriteOnly) &&
                    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0 && file.commit();
    if (m_lastWriteOK) m_fileState = FileState::read;
}

std::optional<UserDefaults::Value> UserDefaults::value(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return std::nullopt;
    return *it;
}

void UserDefaults::set(const QString& key, Value value) {
    m_others.remove(key);
    m_values.insert(key, std::move(value));
    save();
}

void UserDefaults::remove(const QString& key) {
    // A value of an unknown type can be removed too, though contains() does not report it. When
    // neither map held the key, the file is not touched.
    const bool other = m_others.contains(key);
    m_others.remove(key);
    if (m_values.remove(key) || other) save();
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
    const auto v = value(key);
    if (v && std::holds_alternative<bool>(*v)) return std::get<bool>(*v);
    return std::nullopt;
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const {
    const auto v = value(key);
    if (!v) return std::nullopt;
    if (std::holds_alternative<qint64>(*v)) return std::get<qint64>(*v);
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
    const auto v = value(key);
    if (!v) return std::nullopt;
    if (std::holds_alternative<double>(*v)) return std::get<double>(*v);
    // Integral doubles are read back as qint64, so a stored 2.0 must be found here too. Beyond
    // 2^53 the conversion may round.
    if (std::holds_alternative<qint64>(*v)) return static_cast<double>(std::get<qint64>(*v));
    return std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
    const auto v = value(key);
    if (v && std::holds_alternative<QString>(*v)) return std::get<QString>(*v);
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
    const auto v = value(key);
    if (v && std::holds_alternative<QByteArray>(*v)) return std::get<QByteArray>(*v);
    return std::nullopt;
}
