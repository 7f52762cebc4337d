#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the configuration property lists (XML or binary): the string values of the given keys in
// a root dictionary. Values of other types are left out, as if their key were missing.
namespace PropertyListReader {

// Limits far beyond any configuration list. Larger or deeper data is never handed to libplist,
// whose recursive free overflows the stack on deep nesting (a crash at every start), and which
// copies a binary list's shared objects at every reference (memory without bound).
constexpr qsizetype maxSize = 256 * 1024;
constexpr int maxDepth = 32; // dictionaries and arrays, the root included

// Absent when the data is no property list, its root is not a dictionary, or it is larger or
// more deeply nested than the limits.
std::optional<QHash<QString, QString>> stringValues(const QByteArray& data, const QStringList& keys);

// Whether the dictionaries and arrays of the data (XML or binary) nest at most `depth` levels.
// False also for binary data whose object table cannot be walked, or whose shared objects
// would make more nodes than a list of the largest size could hold.
bool nestsWithin(const QByteArray& data, int depth);

// Absent when the file is missing, not a regular file, too large, unreadable or no dictionary.
std::optional<QHash<QString, QString>> readFile(const QString& path, const QStringList& keys);

} // namespace PropertyListReader
