#include "Services/Local/UserDefaults.h"

#include "Utilities/UserDirectories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <memory>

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
        const qint64 i = json.toInteger(std::numeric_limits<qint64>::min());
        if (i != std::numeric_limits<qint64>::min() && static_cast<double>(i) == d)
            return UserDefaults::Value(i);
        return UserDefaults::Value(d);
    }
    case QJsonValue::String:
        return UserDefaults::Value(json.toString());
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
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
    m_values.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto v = fromJson(it.value())) m_values.insert(it.key(), *v);
    }
}

void UserDefaults::reload() { load(); }

void UserDefaults::save() {
    QJsonObject root;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) root.insert(it.key(), toJson(it.value()));
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(m_path);
    m_lastWriteOK = file.open(QIODevice::WriteOnly) &&
                    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0 && file.commit();
}

std::optional<UserDefaults::Value> UserDefaults::value(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return std::nullopt;
    return *it;
}

void UserDefaults::set(const QString& key, Value value) {
    m_values.insert(key, std::move(value));
    save();
}

void UserDefaults::remove(const QString& key) {
    if (m_values.remove(key)) save();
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
