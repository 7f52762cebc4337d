/*
 * Decodes Firestore REST answers into documents and converts their field values on request. Each
 * decode function tries simdjson first and builds the same structures from Qt's parser when that
 * gives no object, so the paired readValue and readDocument overloads must accept the same members
 * and types. Decoding keeps integers and timestamps as text and sets a bit in members for each
 * value found with the right type. The read functions test those bits and answer a missing or
 * unsuitable value with nullopt or 0, while a body that is not a JSON object throws.
 */
#include "Services/FirestoreDocument.h"

#include "Services/FirestoreRESTError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUuid>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <limits>

// A linear search in which the first of equal names wins. The pointer leads into fields, so it
// must not outlive the document or a change to that list; a null result can go straight to the
// read functions.
const FirestoreReadValue* FirestoreDocument::field(QStringView fieldName) const {
    for (const auto& [key, value] : fields) {
        if (key == fieldName) return &value;
    }
    return nullptr;
}

std::optional<QString> FirestoreDocument::readString(const FirestoreReadValue* value) {
    if (!value) return std::nullopt;
    // The order sets the precedence if several bits are set. An integer is returned as the text
    // that was received, without a range check; doubles and timestamps give nullopt.
    if (value->has(FirestoreReadValue::stringMember)) return value->stringValue;
    if (value->has(FirestoreReadValue::integerMember)) return value->integerValue;
    if (value->has(FirestoreReadValue::booleanMember))
        return value->booleanValue ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

namespace {
// A whole decimal integer: optional sign, then digits only, inside the 64-bit range.
std::optional<qint64> strictInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // Catches both an empty text and a lone sign.
    if (i == text.size()) return std::nullopt;
    // Accumulate toward the sign so that the minimum value fits.
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        if (negative) {
            // The bound is tested before multiplying, because signed overflow is undefined. With
            // result -922337203685477580, digit 8 gives exactly that bound and yields the minimum,
            // while digit 9 moves the bound to -922337203685477579 and is refused.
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
    // 2^63 is exact as a double but one more than the largest qint64, hence >= above and a plain <
    // below, where -2^63 still fits. Casting a value outside this range would be undefined. Inside
    // it, -2.9 becomes -2.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value) || value >= limit || value < -limit) return 0;
    return static_cast<qint64>(value);
}

int digitsAt(QStringView s, qsizetype at, qsizetype count) {
    // A text that is too short fails like a non-digit does, so a result of 0 or more also proves
    // that these positions exist. The callers rely on this before they index separators.
    if (at + count > s.size()) return -1;
    int v = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// RFC 3339 internet date-time: yyyy-MM-ddTHH:mm:ss, an optional fraction, then Z or ±HH:mm.
std::optional<QDateTime> parseInternetDateTime(QStringView s, bool withFraction) {
    const int year = digitsAt(s, 0, 4), month = digitsAt(s, 5, 2), day = digitsAt(s, 8, 2);
    const int hour = digitsAt(s, 11, 2), minute = digitsAt(s, 14, 2), second = digitsAt(s, 17, 2);
    // This test must come before the separator checks: the seconds occupy positions 17 and 18, so
    // passing it means that there are at least 19 characters.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    if (s[4] != u'-' || s[7] != u'-' || s[10] != u'T' || s[13] != u':' || s[16] != u':') return std::nullopt;
    qsizetype i = 19;
    int millis = 0;
    if (withFraction) {
        if (i >= s.size() || s[i] != u'.') return std::nullopt;
        ++i;
        const qsizetype start = i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            // Digits after the third are checked and skipped, not rounded: ".123456" gives 123. A
            // shorter fraction is padded below, so ".5" goes from 5 to 500.
            if (i - start < 3) millis = millis * 10 + (s[i].unicode() - u'0');
            ++i;
        }
        if (i == start) return std::nullopt;
        for (qsizetype n = i - start; n < 3; ++n) millis *= 10;
    }
    int offsetSeconds = 0;
    if (i < s.size() && s[i] == u'Z') {
        ++i;
    } else if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        const int oh = digitsAt(s, i + 1, 2), om = digitsAt(s, i + 4, 2);
        // The minutes lie beyond the colon, so once they have been read, s[i + 3] is within the
        // text.
        if (oh < 0 || om < 0 || s[i + 3] != u':' || oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (s[i] == u'-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    // Anything left after the zone makes the whole text invalid.
    if (i != s.size()) return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The offset is how far local time is ahead of UTC, so it is subtracted: 12:00:00+02:00 has
    // 7200 seconds and becomes 10:00:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}
} // namespace

qint64 FirestoreDocument::readInt(const FirestoreReadValue* value) {
    if (!value) return 0;
    if (value->has(FirestoreReadValue::integerMember)) {
        // Integer text that does not parse, such as "12.5" or a number beyond 64 bits, falls
        // through to the double member and then to 0. The caller cannot tell such a 0 from a
        // stored one.
        if (auto parsed = strictInteger(value->integerValue)) return *parsed;
    }
    if (value->has(FirestoreReadValue::doubleMember)) return truncatedInteger(value->doubleValue);
    return 0;
}

std::optional<QDateTime> FirestoreDocument::readDate(const FirestoreReadValue* value) {
    if (!value || !value->has(FirestoreReadValue::timestampMember)) return std::nullopt;
    const QStringView text = value->timestampValue;
    // The two attempts exclude each other: the first demands a dot after the seconds, the second
    // accepts nothing but a zone there.
    if (auto date = parseInternetDateTime(text, true)) return date;
    return parseInternetDateTime(text, false);
}

QString FirestoreDocument::documentID(const FirestoreDocument& document) {
    if (document.name) {
        const QStringView name = *document.name;
        qsizetype end = name.size();
        while (end > 0 && name[end - 1] == u'/') --end;
        if (end > 0) {
            // Searching from the last character that is not a slash skips trailing ones. For
            // "users/abc//", end is 9 and slash is 5, which leaves the 3 characters "abc". Without
            // a slash the index is -1 and the whole name is taken.
            const qsizetype slash = name.lastIndexOf(u'/', end - 1);
            return name.mid(slash + 1, end - slash - 1).toString();
        }
    }
    // A document without a usable name gets a new random ID on every call, so a caller that needs
    // a stable one must keep the result.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Decoding. simdjson does the parsing; a body it refuses (for example an integer beyond 64
// bits, which is still JSON) goes through Qt's parser, which also supplies the error text.
namespace {
QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

FirestoreReadValue readValue(simdjson::dom::element element) {
    FirestoreReadValue value;
    simdjson::dom::object object;
    // A value that is not an object comes back with no bits set, so the field stays in the
    // document but reads as absent.
    if (element.get(object) != simdjson::SUCCESS) return value;
    for (auto [key, member] : object) {
        std::string_view text;
        if (key == "stringValue") {
            if (member.get(text) == simdjson::SUCCESS) value.stringValue = fromView(text), value.members |= FirestoreReadValue::stringMember;
        } else if (key == "integerValue") {
            if (member.get(text) == simdjson::SUCCESS) value.integerValue = fromView(text), value.members |= FirestoreReadValue::integerMember;
        } else if (key == "booleanValue") {
            if (member.get(value.booleanValue) == simdjson::SUCCESS) value.members |= FirestoreReadValue::booleanMember;
        } else if (key == "doubleValue") {
            // simdjson types a whole number such as 3 as an integer, so all three number types are
            // converted. A string such as "NaN" is no number and leaves the bit unset.
            if (member.is_number()) {
                if (member.is_int64()) value.doubleValue = static_cast<double>(member.get_int64().value_unsafe());
                else if (member.is_uint64()) value.doubleValue = static_cast<double>(member.get_uint64().value_unsafe());
                else value.doubleValue = member.get_double().value_unsafe();
                value.members |= FirestoreReadValue::doubleMember;
            }
        } else if (key == "timestampValue") {
            if (member.get(text) == simdjson::SUCCESS) value.timestampValue = fromView(text), value.members |= FirestoreReadValue::timestampMember;
        }
    }
    return value;
}

// Field names repeat in every document of an answer: each is made once and shared.
class FieldNames {
public:
    // The lookup compares the raw UTF-8 key, so a repeated name costs no new conversion, and
    // copies of the returned QString share its data.
    const QString& operator()(std::string_view key) {
        for (const auto& [text, name] : m_names) {
            if (text == key) return name;
        }
        // The key is copied because the view points into the parser's memory.
        m_names.emplace_back(std::string(key), fromView(key));
        return m_names.back().second;
    }

private:
    // A deque keeps earlier elements in place when it grows at the end, so references already
    // handed out stay valid.
    std::deque<std::pair<std::string, QString>> m_names;
};

FirestoreDocument readDocument(simdjson::dom::object object, FieldNames& names) {
    FirestoreDocument document;
    std::string_view name;
    // A failed lookup is an error code here, not an exception: a missing or non-string name leaves
    // the optional empty, and missing fields leave the list empty.
    if (object["name"].get(name) == simdjson::SUCCESS) document.name = fromView(name);
    simdjson::dom::object fields;
    if (object["fields"].get(fields) == simdjson::SUCCESS) {
        document.fields.reserve(static_cast<qsizetype>(fields.size()));
        for (auto [key, member] : fields) document.fields.append({names(key), readValue(member)});
    }
    return document;
}

FirestoreReadValue readValue(const QJsonValue& element) {
    FirestoreReadValue value;
    if (!element.isObject()) return value;
    const QJsonObject object = element.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue member = it.value();
        // The type is tested along with the key, since toString() on another type would return an
        // empty string that looks like a real value.
        if (it.key() == u"stringValue" && member.isString()) {
            value.stringValue = member.toString();
            value.members |= FirestoreReadValue::stringMember;
        } else if (it.key() == u"integerValue" && member.isString()) {
            value.integerValue = member.toString();
            value.members |= FirestoreReadValue::integerMember;
        } else if (it.key() == u"booleanValue" && member.isBool()) {
            value.booleanValue = member.toBool();
            value.members |= FirestoreReadValue::booleanMember;
        } else if (it.key() == u"doubleValue" && member.isDouble()) {
            value.doubleValue = member.toDouble();
            value.members |= FirestoreReadValue::doubleMember;
        } else if (it.key() == u"timestampValue" && member.isString()) {
            value.timestampValue = member.toString();
            value.members |= FirestoreReadValue::timestampMember;
        }
    }
    return value;
}

FirestoreDocument readDocument(const QJsonObject& object) {
    FirestoreDocument document;
    const QJsonValue name = object.value(QLatin1String("name"));
    if (name.isString()) document.name = name.toString();
    const QJsonObject fields = object.value(QLatin1String("fields")).toObject();
    // QJsonObject iterates in key order, so fields may be ordered differently than on the fast
    // path. Lookup by name does not depend on it.
    for (auto it = fields.begin(); it != fields.end(); ++it) document.fields.append({it.key(), readValue(it.value())});
    return document;
}

// The top-level object of a body, parsed by Qt (the slow path).
QJsonObject qtTopLevelObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Malformed JSON carries Qt's message, while valid JSON with another top-level type is
    // reported as an invalid payload.
    if (error.error != QJsonParseError::NoError) throw MessageError(error.errorString());
    if (!document.isObject()) throw FirestoreRESTError::invalidPayload();
    return document.object();
}

simdjson::dom::parser& parser() {
    // Parsed elements point into the parser and are invalidated by its next parse. One instance
    // per thread reuses its buffers without locking, but a result must be copied out before that
    // thread decodes again.
    thread_local simdjson::dom::parser instance;
    return instance;
}

// simdjson's top-level object, or nothing when the slow path must decide.
std::optional<simdjson::dom::object> fastTopLevelObject(const QByteArray& body) {
    simdjson::dom::element root;
    if (parser().parse(body.constData(), static_cast<size_t>(body.size())).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::object object;
    if (root.get(object) != simdjson::SUCCESS) {
        // An array is valid JSON of the wrong shape, so it gets the error that the slow path would
        // give, without a second parse.
        if (root.is_array()) throw FirestoreRESTError::invalidPayload();
        return std::nullopt; // a scalar: let Qt judge it
    }
    return object;
}
} // namespace

namespace FirestoreDocumentDecoder {
FirestoreDocumentPage decodePage(const QByteArray& body) {
    FirestoreDocumentPage page;
    if (auto object = fastTopLevelObject(body)) {
        simdjson::dom::array documents;
        if ((*object)["documents"].get(documents) == simdjson::SUCCESS) {
            // The list is all or nothing: one element that is not an object leaves documents empty
            // instead of dropping just that element. The check also makes value_unsafe() below
            // valid.
            bool allObjects = true;
            for (auto element : documents) allObjects = allObjects && element.is_object();
            if (allObjects) {
                // The table lives as long as this page, so its documents share their field names.
                FieldNames names;
                page.documents.reserve(static_cast<qsizetype>(documents.size()));
                for (auto element : documents)
                    page.documents.append(readDocument(element.get_object().value_unsafe(), names));
            }
        }
        std::string_view token;
        if ((*object)["nextPageToken"].get(token) == simdjson::SUCCESS) page.nextPageToken = fromView(token);
        return page;
    }
    // Reached when simdjson gave no object; Qt parses the body again from the start, and the same
    // all-or-nothing rule applies.
    const QJsonObject object = qtTopLevelObject(body);
    const QJsonValue documents = object.value(QLatin1String("documents"));
    if (documents.isArray()) {
        const QJsonArray array = documents.toArray();
        const bool allObjects = std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
        if (allObjects) {
            for (const QJsonValue& element : array) page.documents.append(readDocument(element.toObject()));
        }
    }
    page.nextPageToken = object.value(QLatin1String("nextPageToken")).toString();
    return page;
}

FirestoreDocument decodeDocument(const QByteArray& body) {
    // Any top-level object is accepted: "{}" gives a document without name or fields, not an
    // error.
    if (auto object = fastTopLevelObject(body)) {
        FieldNames names;
        return readDocument(*object, names);
    }
    return readDocument(qtTopLevelObject(body));
}
} // namespace FirestoreDocumentDecoder
