#include "Services/Account/PropertyListReader.h"

#include <QFile>
#include <QFileInfo>

#include <plist/plist.h>

#include <memory>

namespace {
// Far beyond any configuration list; keeps a stray large file from being read whole.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
} // namespace

namespace PropertyListReader {

std::optional<QHash<QString, QString>> stringValues(const QByteArray& data, const QStringList& keys) {
    if (data.isEmpty() || data.size() > kMaxFileSize) return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &raw);
    const std::unique_ptr<void, PlistDeleter> root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;

    // Keys are looked up one by one: walking the dictionary aborts inside libplist on a key that
    // holds a NUL byte.
    QHash<QString, QString> strings;
    for (const QString& key : keys) {
        const plist_t value = plist_dict_get_item(root.get(), key.toUtf8().constData());
        if (!value || plist_get_node_type(value) != PLIST_STRING) continue;
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(value, &length);
        if (text) strings.insert(key, QString::fromUtf8(text, qsizetype(length)));
    }
    return strings;
}

std::optional<QHash<QString, QString>> readFile(const QString& path, const QStringList& keys) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileSize) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return stringValues(file.read(kMaxFileSize + 1), keys);
}

} // namespace PropertyListReader
