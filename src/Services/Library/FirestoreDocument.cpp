#include "Services/Library/FirestoreDocument.h"

#include "Services/Library/FirestoreRESTError.h"
#include "Utilities/MessageError.h"
#include "Utilities/ParallelChunks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUuid>

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <deque>
#include <mutex>
#include <limits>
#include <string>
#include <vector>

namespace {
struct StoredField {
    quint32 name; // index into the storage's names
    FirestoreReadValue value;
};

// simdjson's parsed form of the last answer is kept for the next one, so that its buffers are
// not allocated (and faulted in) again for every answer.
std::mutex spareMutex;
std::unique_ptr<simdjson::dom::document> spareJson;

// Shared by the storages of one answer; the last one to go gives it back as the spare.
std::shared_ptr<simdjson::dom::document> takeJson() {
    std::unique_ptr<simdjson::dom::document> json;
    {
        const std::lock_guard lock(spareMutex);
        json = std::move(spareJson);
    }
    if (!json) json = std::make_unique<simdjson::dom::document>();
    return std::shared_ptr<simdjson::dom::document>(json.release(), [](simdjson::dom::document* done) {
        const std::lock_guard lock(spareMutex);
        if (!spareJson) spareJson.reset(done);
        else delete done;
    });
}
} // namespace

struct FirestoreDocumentStorage {
    std::shared_ptr<simdjson::dom::document> json; // holds the UTF-8 texts of the fast path
    std::deque<QString> texts;                     // the texts of Qt's path
    std::vector<QString> names;
    std::vector<StoredField> fields;
};

const FirestoreReadValue* FirestoreDocument::field(QStringView fieldName) const {
    if (!storage) return nullptr;
    // Names repeat across the documents of an answer: find the name once, then its field.
    const auto& names = storage->names;
    quint32 name = 0;
    while (name < names.size() && !(names[name].size() == fieldName.size() &&
                                     std::memcmp(names[name].constData(), fieldName.data(), size_t(fieldName.size()) * 2) == 0))
        ++name;
    if (name == names.size()) return nullptr;
    for (quint32 i = firstField; i < firstField + fieldCount; ++i) {
        const StoredField& stored = storage->fields[i];
        if (stored.name == name) return &stored.value;
    }
    return nullptr;
}

std::optional<FirestoreReadText> FirestoreDocument::readText(const FirestoreReadValue* value) {
    static const QString yes = QStringLiteral("true"), no = QStringLiteral("false");
    if (!value) return std::nullopt;
    if (value->has(FirestoreReadValue::stringMember)) return value->stringValue;
    if (value->has(FirestoreReadValue::integerMember)) return value->integerValue;
    if (value->has(FirestoreReadValue::booleanMember)) return FirestoreReadText{{}, value->booleanValue ? &yes : &no};
    return std::nullopt;
}

std::optional<QString> FirestoreDocument::readString(const FirestoreReadValue* value) {
    if (auto text = readText(value)) return text->toString();
    return std::nullopt;
}

bool FirestoreReadText::equals(const QString& other) const {
    if (utf16) return *utf16 == other;
    // ASCII, the common case, unit by unit; anything else through Qt's decoder.
    if (utf8.size() != size_t(other.size())) {
        bool ascii = true;
        for (const char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) return false;
        return toString() == other;
    }
    const char16_t* units = reinterpret_cast<const char16_t*>(other.utf16());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x80) return toString() == other;
        if (units[i] != byte) return false;
    }
    return true;
}

namespace {
// The parsers below read either form of a text. They accept ASCII only, so a text means the
// same to them as UTF-8 bytes or as UTF-16 code units.
char16_t unitAt(QStringView s, qsizetype i) { return s[i].unicode(); }
char16_t unitAt(std::string_view s, qsizetype i) { return static_cast<unsigned char>(s[static_cast<size_t>(i)]); }
qsizetype sizeOf(QStringView s) { return s.size(); }
qsizetype sizeOf(std::string_view s) { return static_cast<qsizetype>(s.size()); }
QStringView slice(QStringView s, qsizetype at, qsizetype count) { return s.sliced(at, count); }
std::string_view slice(std::string_view s, qsizetype at, qsizetype count) {
    return s.substr(static_cast<size_t>(at), static_cast<size_t>(count));
}

template <typename Read>
auto withText(const FirestoreReadText& text, Read read) {
    return text.utf16 ? read(QStringView(*text.utf16)) : read(text.utf8);
}

// A whole decimal integer: optional sign, then digits only, inside the 64-bit range.
template <typename View>
std::optional<qint64> strictInteger(View text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < sizeOf(text) && (unitAt(text, i) == u'+' || unitAt(text, i) == u'-')) negative = unitAt(text, i++) == u'-';
    if (i == sizeOf(text)) return std::nullopt;
    // Accumulate toward the sign so that the minimum value fits.
    qint64 result = 0;
    for (; i < sizeOf(text); ++i) {
        const char16_t c = unitAt(text, i);
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        if (negative) {
            if (result < (std::numeric_limits<qint64>::min() + digit) / 10) return std::nullopt;
            result = result * 10 - digit;
        } else {
            if (result > (std::numeric_limits<qint64>::max() - digit) / 10) return std::nullopt;
            result = result * 10 + digit;
        }
    }
    return result;
}

// Truncation toward zero; a value outside the 64-bit range or not finite reads as 0.
qint64 truncatedInteger(double value) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value) || value >= limit || value < -limit) return 0;
    return static_cast<qint64>(value);
}

template <typename View>
int digitsAt(View s, qsizetype at, qsizetype count) {
    if (at + count > sizeOf(s)) return -1;
    int v = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = unitAt(s, i);
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// RFC 3339 internet date-time: yyyy-MM-ddTHH:mm:ss, an optional fraction, then Z or ±HH:mm.
template <typename View>
std::optional<QDateTime> parseInternetDateTime(View s, bool withFraction) {
    const int year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
    const int hour = digitsAt(s, 11, 2), minute = digitsAt(s, 14, 2), second = digitsAt(s, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    if (unitAt(s, 4) != u'-' || unitAt(s, 7) != u'-' || unitAt(s, 10) != u'T' || unitAt(s, 13) != u':' ||
        unitAt(s, 16) != u':')
        return std::nullopt;
    qsizetype i = 19;
    int millis = 0;
    if (withFraction) {
        if (i >= sizeOf(s) || unitAt(s, i) != u'.') return std::nullopt;
        ++i;
        const qsizetype start = i;
        while (i < sizeOf(s) && unitAt(s, i) >= u'0' && unitAt(s, i) <= u'9') {
            if (i - start < 3) millis = millis * 10 + (unitAt(s, i) - u'0');
            ++i;
        }
        if (i == start) return std::nullopt;
        for (qsizetype n = i - start; n < 3; ++n) millis *= 10;
    }
    int offsetSeconds = 0;
    if (i < sizeOf(s) && unitAt(s, i) == u'Z') {
        ++i;
    } else if (i < sizeOf(s) && (unitAt(s, i) == u'+' || unitAt(s, i) == u'-')) {
        const int oh = digitsAt(s, i + 1, 2), om = digitsAt(s, i + 4, 2);
        if (oh < 0 || om < 0 || unitAt(s, i + 3) != u':' || oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (unitAt(s, i) == u'-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    if (i != sizeOf(s)) return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}
} // namespace

qint64 FirestoreDocument::readInt(const FirestoreReadValue* value) {
    if (!value) return 0;
    if (value->has(FirestoreReadValue::integerMember)) {
        if (auto parsed = withText(value->integerValue, [](auto text) { return strictInteger(text); })) return *parsed;
    }
    if (value->has(FirestoreReadValue::doubleMember)) return truncatedInteger(value->doubleValue);
    return 0;
}

std::optional<QDateTime> FirestoreDocument::readDate(const FirestoreReadValue* value) {
    if (!value || !value->has(FirestoreReadValue::timestampMember)) return std::nullopt;
    return withText(value->timestampValue, [](auto text) {
        if (auto date = parseInternetDateTime(text, true)) return date;
        return parseInternetDateTime(text, false);
    });
}

QString FirestoreDocument::documentID(const FirestoreDocument& document) {
    if (document.id) return document.id->toString();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Decoding. simdjson does the parsing; a body it refuses (for example an integer beyond 64
// bits, which is still JSON) goes through Qt's parser, which also supplies the error text.
// Either way the documents share one storage and only point into it.
namespace {
// The last piece of a resource name, less trailing "/"; nothing when there is none.
template <typename View>
std::optional<View> lastPiece(View name) {
    qsizetype end = sizeOf(name);
    while (end > 0 && unitAt(name, end - 1) == u'/') --end;
    if (end == 0) return std::nullopt;
    qsizetype start = end;
    while (start > 0 && unitAt(name, start - 1) != u'/') --start;
    return slice(name, start, end - start);
}

class FastReader {
public:
    explicit FastReader(FirestoreDocumentStorage& storage) : m_storage(storage) {}

    // Fills the document's fields and id; its storage is set by the caller.
    void readDocument(simdjson::dom::object object, FirestoreDocument& document) {
        document.firstField = static_cast<quint32>(m_storage.fields.size());
        // One pass over the members; the first "name" and the first "fields" count.
        bool named = false, filled = false;
        for (auto [key, member] : object) {
            if (!named && key == "name") {
                named = true;
                std::string_view name;
                if (member.get(name) != simdjson::SUCCESS) continue;
                if (auto piece = lastPiece(name)) document.id = FirestoreReadText{*piece, nullptr};
            } else if (!filled && key == "fields") {
                filled = true;
                simdjson::dom::object fields;
                if (member.get(fields) != simdjson::SUCCESS) continue;
                quint32 position = 0;
                for (auto [fieldName, value] : fields) m_storage.fields.push_back({nameIndex(fieldName, position++), readValue(value)});
            }
            if (named && filled) break; // the rest of the members are not read
        }
        document.fieldCount = static_cast<quint32>(m_storage.fields.size()) - document.firstField;
    }

private:
    static FirestoreReadValue readValue(simdjson::dom::element element) {
        FirestoreReadValue value;
        simdjson::dom::object object;
        if (element.get(object) != simdjson::SUCCESS) return value;
        for (auto [key, member] : object) {
            std::string_view text;
            if (key == "stringValue") {
                if (member.get(text) == simdjson::SUCCESS) value.stringValue.utf8 = text, value.members |= FirestoreReadValue::stringMember;
            } else if (key == "integerValue") {
                if (member.get(text) == simdjson::SUCCESS) value.integerValue.utf8 = text, value.members |= FirestoreReadValue::integerMember;
            } else if (key == "booleanValue") {
                if (member.get(value.booleanValue) == simdjson::SUCCESS) value.members |= FirestoreReadValue::booleanMember;
            } else if (key == "doubleValue") {
                if (member.is_number()) {
                    if (member.is_int64()) value.doubleValue = static_cast<double>(member.get_int64().value_unsafe());
                    else if (member.is_uint64()) value.doubleValue = static_cast<double>(member.get_uint64().value_unsafe());
                    else value.doubleValue = member.get_double().value_unsafe();
                    value.members |= FirestoreReadValue::doubleMember;
                }
            } else if (key == "timestampValue") {
                if (member.get(text) == simdjson::SUCCESS) value.timestampValue.utf8 = text, value.members |= FirestoreReadValue::timestampMember;
            }
        }
        return value;
    }

    // Field names repeat in every document of an answer: each is made once. The documents of an
    // answer mostly list their fields in one order, so the name at the same place in the document
    // before is tried first.
    quint32 nameIndex(std::string_view key, quint32 position) {
        if (position < m_lastOrder.size() && m_names[m_lastOrder[position]].first == key) return m_lastOrder[position];
        quint32 index = 0;
        while (index < m_names.size() && m_names[index].first != key) ++index;
        if (index == m_names.size()) {
            m_storage.names.push_back(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
            m_names.emplace_back(key, index);
        }
        if (position >= m_lastOrder.size()) m_lastOrder.resize(position + 1);
        m_lastOrder[position] = index;
        return index;
    }

    FirestoreDocumentStorage& m_storage;
    std::vector<std::pair<std::string_view, quint32>> m_names; // views into the parsed answer
    std::vector<quint32> m_lastOrder;                            // the names by place, as last read
};

class QtReader {
public:
    explicit QtReader(FirestoreDocumentStorage& storage) : m_storage(storage) {}

    void readDocument(const QJsonObject& object, FirestoreDocument& document) {
        const QJsonValue name = object.value(QLatin1String("name"));
        if (name.isString()) {
            const QString text = name.toString();
            if (auto piece = lastPiece(QStringView(text))) document.id = keep(piece->toString());
        }
        document.firstField = static_cast<quint32>(m_storage.fields.size());
        const QJsonObject fields = object.value(QLatin1String("fields")).toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Each name once, as the fast path keeps them: a field is found by its name's index.
            const QString key = it.key();
            auto known = std::find(m_storage.names.begin(), m_storage.names.end(), key);
            if (known == m_storage.names.end()) known = m_storage.names.insert(known, key);
            m_storage.fields.push_back({static_cast<quint32>(known - m_storage.names.begin()), readValue(it.value())});
        }
        document.fieldCount = static_cast<quint32>(m_storage.fields.size()) - document.firstField;
    }

private:
    FirestoreReadText keep(QString text) {
        m_storage.texts.push_back(std::move(text));
        return FirestoreReadText{{}, &m_storage.texts.back()};
    }

    FirestoreReadValue readValue(const QJsonValue& element) {
        FirestoreReadValue value;
        if (!element.isObject()) return value;
        const QJsonObject object = element.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QJsonValue member = it.value();
            if (it.key() == u"stringValue" && member.isString()) {
                value.stringValue = keep(member.toString());
                value.members |= FirestoreReadValue::stringMember;
            } else if (it.key() == u"integerValue" && member.isString()) {
                value.integerValue = keep(member.toString());
                value.members |= FirestoreReadValue::integerMember;
            } else if (it.key() == u"booleanValue" && member.isBool()) {
                value.booleanValue = member.toBool();
                value.members |= FirestoreReadValue::booleanMember;
            } else if (it.key() == u"doubleValue" && member.isDouble()) {
                value.doubleValue = member.toDouble();
                value.members |= FirestoreReadValue::doubleMember;
            } else if (it.key() == u"timestampValue" && member.isString()) {
                value.timestampValue = keep(member.toString());
                value.members |= FirestoreReadValue::timestampMember;
            }
        }
        return value;
    }

    FirestoreDocumentStorage& m_storage;
};

// The top-level object of a body, parsed by Qt (the slow path).
QJsonObject qtTopLevelObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) throw MessageError(error.errorString());
    if (!document.isObject()) throw FirestoreRESTError::invalidPayload();
    return document.object();
}

simdjson::dom::parser& parser() {
    thread_local simdjson::dom::parser instance;
    return instance;
}

// simdjson's top-level object, parsed into the storage, or nothing when the slow path must decide.
std::optional<simdjson::dom::object> fastTopLevelObject(const QByteArray& body, FirestoreDocumentStorage& storage) {
    storage.json = takeJson();
    simdjson::dom::element root;
    // The parser reads a little past the end: a body with that much room spare is parsed where it
    // lies, any other is first copied into a padded buffer.
    QByteArray handle = body; // shares the bytes: its data_ptr() only tells where the allocation ends
    const bool padded = handle.data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING);
    if (parser().parse_into_document(*storage.json, body.constData(), static_cast<size_t>(body.size()), !padded).get(root) !=
        simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::object object;
    if (root.get(object) != simdjson::SUCCESS) {
        if (root.is_array()) throw FirestoreRESTError::invalidPayload();
        return std::nullopt; // a scalar: let Qt judge it
    }
    return object;
}
} // namespace

namespace FirestoreDocumentDecoder {
FirestoreDocumentPage decodePage(const QByteArray& body) {
    FirestoreDocumentPage page;
    auto storage = std::make_shared<FirestoreDocumentStorage>();
    if (auto object = fastTopLevelObject(body, *storage)) {
        simdjson::dom::array documents;
        if ((*object)["documents"].get(documents) == simdjson::SUCCESS) {
            bool allObjects = true;
            for (auto element : documents) allObjects = allObjects && element.is_object();
            if (allObjects) {
                // A long answer is read on several threads, each chunk into a storage of its own.
                std::vector<simdjson::dom::object> objects;
                objects.reserve(documents.size());
                for (auto element : documents) objects.push_back(element.get_object().value_unsafe());
                page.documents.resize(static_cast<qsizetype>(objects.size()));
                FirestoreDocument* out = page.documents.data();
                const std::shared_ptr<simdjson::dom::document> json = storage->json;
                ParallelChunks::run(ParallelChunks::bounds(page.documents.size(), 256, 4), [&](qsizetype begin, qsizetype end) {
                    auto chunk = begin == 0 ? storage : std::make_shared<FirestoreDocumentStorage>();
                    chunk->json = json;
                    FastReader reader(*chunk);
                    for (qsizetype i = begin; i < end; ++i) {
                        reader.readDocument(objects[size_t(i)], out[i]);
                        out[i].storage = chunk;
                        if (i == begin) chunk->fields.reserve(size_t(out[i].fieldCount) * size_t(end - begin));
                    }
                });
            }
        }
        std::string_view token;
        if ((*object)["nextPageToken"].get(token) == simdjson::SUCCESS)
            page.nextPageToken = QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size()));
        return page;
    }
    const QJsonObject object = qtTopLevelObject(body);
    const QJsonValue documents = object.value(QLatin1String("documents"));
    if (documents.isArray()) {
        const QJsonArray array = documents.toArray();
        const bool allObjects = std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
        if (allObjects) {
            QtReader reader(*storage);
            page.documents.resize(array.size());
            for (qsizetype i = 0; i < array.size(); ++i) {
                reader.readDocument(array.at(i).toObject(), page.documents[i]);
                page.documents[i].storage = storage;
            }
        }
    }
    page.nextPageToken = object.value(QLatin1String("nextPageToken")).toString();
    return page;
}

FirestoreDocument decodeDocument(const QByteArray& body) {
    FirestoreDocument document;
    auto storage = std::make_shared<FirestoreDocumentStorage>();
    if (auto object = fastTopLevelObject(body, *storage)) FastReader(*storage).readDocument(*object, document);
    else QtReader(*storage).readDocument(qtTopLevelObject(body), document);
    document.storage = std::move(storage);
    return document;
}
} // namespace FirestoreDocumentDecoder
