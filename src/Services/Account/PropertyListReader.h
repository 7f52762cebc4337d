#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the configuration property lists (XML or binary): the string values of the given keys in
// a root dictionary. Values of other types are left out, as if their key were missing.
namespace PropertyListReader {

// Absent when the data is no property list or its root is not a dictionary.
std::optional<QHash<QString, QString>> stringValues(const QByteArray& data, const QStringList& keys);

// Absent when the file is missing, not a regular file, too large, unreadable or no dictionary.
std::optional<QHash<QString, QString>> readFile(const QString& path, const QStringList& keys);

} // namespace PropertyListReader
