#include "Services/Account/PropertyListReader.h"

#include <QFile>
#include <QFileInfo>

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace {
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};

// XML: the open dictionaries and arrays, read the way libplist reads the text (comments,
// processing instructions, the document type and character data hold no elements). Scanning
// stops where libplist stops with an error: at a closing tag that closes nothing open.
bool xmlNestsWithin(std::string_view text, int depth) {
    const auto skipPast = [&](size_t from, std::string_view end) {
        const size_t at = text.find(end, from);
        return at == std::string_view::npos ? text.size() : at + end.size();
    };
    const auto isContainer = [](std::string_view name) {
        const auto equals = [&](std::string_view other) {
            return name.size() == other.size() &&
                   std::equal(name.begin(), name.end(), other.begin(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
        };
        return equals("dict") || equals("array");
    };
    int open = 0;
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        const std::string_view rest = text.substr(pos);
        if (rest.starts_with("<!--")) {
            pos = skipPast(pos + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            pos = skipPast(pos + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            pos = skipPast(pos + 2, "?>");
        } else if (rest.starts_with("<!")) {
            const size_t stop = text.find_first_of("[>", pos);
            pos = stop == std::string_view::npos ? text.size()
                  : text[stop] == '['            ? skipPast(stop, "]>")
                                                 : stop + 1;
        } else {
            const bool closing = rest.starts_with("</");
            const size_t nameStart = pos + (closing ? 2 : 1);
            const size_t nameEnd = std::min(text.find_first_of(" \t\r\n/>", nameStart), text.size());
            const size_t tagEnd = text.find('>', nameEnd);
            if (tagEnd == std::string_view::npos) return true;
            const bool empty = tagEnd > nameStart && text[tagEnd - 1] == '/';
            if (isContainer(text.substr(nameStart, nameEnd - nameStart)) && !empty) {
                if (closing && --open < 0) return true;
                if (!closing && ++open > depth) return false;
            }
            pos = tagEnd + 1;
        }
    }
    return true;
}

// Binary: the height of the object graph from the root, each object measured once (the table
// may share objects, or hold a cycle, which is too deep by definition). libplist copies a
// shared object at every reference, so the tree it would build is counted too: 32 levels of
// arrays that each hold the next one twice are a few hundred bytes and billions of nodes.
// Anything that does not read as a well-formed table is refused.
bool binaryNestsWithin(std::string_view data, int depth) {
    // As many objects as a list of the largest size could hold without sharing.
    constexpr uint64_t maxNodes = PropertyListReader::maxSize;
    constexpr size_t headerSize = 8, trailerSize = 32;
    if (data.size() < headerSize + trailerSize) return false;
    const auto readUInt = [&](uint64_t at, size_t width, uint64_t& value) {
        if (width == 0 || width > 8 || at > data.size() || data.size() - at < width) return false;
        value = 0;
        for (size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(data[size_t(at) + i]);
        return true;
    };
    const size_t trailer = data.size() - trailerSize;
    const size_t offsetSize = static_cast<unsigned char>(data[trailer + 6]);
    const size_t refSize = static_cast<unsigned char>(data[trailer + 7]);
    uint64_t objectCount = 0, root = 0, tableOffset = 0;
    readUInt(trailer + 8, 8, objectCount);
    readUInt(trailer + 16, 8, root);
    readUInt(trailer + 24, 8, tableOffset);
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || root >= objectCount ||
        tableOffset > trailer || objectCount > (trailer - tableOffset) / offsetSize)
        return false;

    // The references of one object: its children when it is a container (array, set or
    // dictionary, whose keys count too). False when the object cannot be read.
    const auto children = [&](uint64_t object, bool& container, std::vector<uint64_t>& out) {
        out.clear();
        uint64_t offset = 0;
        if (!readUInt(tableOffset + object * offsetSize, offsetSize, offset) || offset >= trailer) return false;
        const auto marker = static_cast<unsigned char>(data[size_t(offset)]);
        const unsigned kind = marker >> 4;
        container = kind == 0xA || kind == 0xC || kind == 0xD;
        if (!container) return true;
        uint64_t at = offset + 1, count = marker & 0x0F;
        if (count == 0x0F) { // the count follows as an integer object
            if (at >= trailer || (static_cast<unsigned char>(data[size_t(at)]) >> 4) != 0x1) return false;
            const size_t width = size_t(1) << (static_cast<unsigned char>(data[size_t(at)]) & 0x0F);
            if (!readUInt(at + 1, width, count)) return false;
            at += 1 + width;
        }
        if (at > trailer || count > trailer) return false;
        const uint64_t refs = kind == 0xD ? count * 2 : count;
        if (refs > (trailer - at) / refSize) return false;
        out.reserve(size_t(refs));
        for (uint64_t i = 0; i < refs; ++i) {
            uint64_t ref = 0;
            if (!readUInt(at + i * refSize, refSize, ref) || ref >= objectCount) return false;
            out.push_back(ref);
        }
        return true;
    };

    // An iterative post-order walk over the containers: a container's height is one more than
    // its tallest child's, anything else has none.
    constexpr int unseen = -2, inProgress = -1;
    std::vector<int> height(size_t(objectCount), unseen);
    std::vector<uint64_t> nodes(size_t(objectCount), 1); // of the tree below each object, itself included
    struct Frame {
        uint64_t object;
        std::vector<uint64_t> children;
        size_t next = 0;
        int tallest = 0;
        uint64_t nodes = 1;
    };
    std::vector<Frame> stack;
    bool container = false;
    stack.push_back({root, {}});
    if (!children(root, container, stack.back().children)) return false;
    if (!container) return true;
    height[size_t(root)] = inProgress;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.nodes > maxNodes) return false;
        if (frame.next == frame.children.size()) {
            const int own = frame.tallest + 1;
            if (own > depth) return false;
            height[size_t(frame.object)] = own;
            nodes[size_t(frame.object)] = frame.nodes;
            const uint64_t count = frame.nodes;
            stack.pop_back();
            if (!stack.empty()) {
                stack.back().tallest = std::max(stack.back().tallest, own);
                stack.back().nodes += count;
            }
            continue;
        }
        const uint64_t child = frame.children[frame.next++];
        const int known = height[size_t(child)];
        if (known == inProgress) return false; // a cycle
        if (known >= 0) {
            frame.tallest = std::max(frame.tallest, known);
            frame.nodes += nodes[size_t(child)];
            continue;
        }
        std::vector<uint64_t> grandchildren;
        if (!children(child, container, grandchildren)) return false;
        if (!container) {
            height[size_t(child)] = 0;
            ++frame.nodes;
            continue;
        }
        if (int(stack.size()) >= depth) return false;
        height[size_t(child)] = inProgress;
        stack.push_back({child, std::move(grandchildren)});
    }
    return true;
}
} // namespace

namespace PropertyListReader {

bool nestsWithin(const QByteArray& data, int depth) {
    const std::string_view bytes(data.constData(), size_t(data.size()));
    // libplist reads data that starts with this magic as binary, anything else as XML.
    if (bytes.starts_with("bplist")) return binaryNestsWithin(bytes, depth);
    return xmlNestsWithin(bytes, depth);
}

std::optional<QHash<QString, QString>> stringValues(const QByteArray& data, const QStringList& keys) {
    if (data.isEmpty() || data.size() > maxSize || !nestsWithin(data, maxDepth)) return std::nullopt;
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
    if (!info.isFile() || info.size() > maxSize) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return stringValues(file.read(maxSize + 1), keys);
}

} // namespace PropertyListReader
