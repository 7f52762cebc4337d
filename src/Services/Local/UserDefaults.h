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
//
// It never loses what it cannot read: values of other JSON types (arrays, objects, null) are
// written back unchanged; a file that is not a JSON object is kept aside as
// "defaults.json.unreadable-<UTC time>" before the first write replaces it; and a file or
// directory it may not read or write is left alone (no permission is changed): writes then
// fail, and the values live in memory only.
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

    // Absent, like the typed reads, for a key that holds a value of a type the store does not know.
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
    enum class FileState { missing, read, unreadable, notAnObject };

    void load();
    void save();
    bool keepAside();

    QString m_path;
    QHash<QString, Value> m_values;
    QJsonObject m_others; // values of the types the store does not know, as they were read
    FileState m_fileState = FileState::missing;
    bool m_lastWriteOK = true;
};
