#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

// The user defaults store: a typed key-value store kept as one JSON file in
// $XDG_CONFIG_HOME/kestavine/ and rewritten atomically on every change. Booleans, numbers and
// strings are stored as themselves; data as {"$data": "<base64>"} so data and strings stay apart.
class UserDefaults {
public:
    using Value = std::variant<bool, qint64, double, QString, QByteArray>;

    explicit UserDefaults(QString filePath);

    // The one store of the process. Its file is $XDG_CONFIG_HOME/kestavine/defaults.json unless
    // setStandardPath() named another before first use.
    static UserDefaults& standard();
    static void setStandardPath(const QString& filePath);
    static QString defaultPath();

    QString filePath() const { return m_path; }

    std::optional<Value> value(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }
    void set(const QString& key, Value value);
    void remove(const QString& key);

    // Typed reads: absent when the key is missing or holds another type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;  // also an integer
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;

    // Re-reads the file (another process may have written it).
    void reload();
    // Whether the last write reached the disk.
    bool lastWriteSucceeded() const { return m_lastWriteOK; }

private:
    void load();
    void save();

    QString m_path;
    QHash<QString, Value> m_values;
    bool m_lastWriteOK = true;
};
