#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

// A text of a fetched document, held by the answer it came from: UTF-8 as the fast parser left
// it, or Qt's string where Qt's parser read the answer. Made a QString only when read.
struct FirestoreReadText {
    std::string_view utf8;
    const QString* utf16 = nullptr;

    QString toString() const {
        return utf16 ? *utf16 : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    // Whether the text is `other`, without making a QString of it.
    bool equals(const QString& other) const;
};

// What the library reads of one typed value of a fetched document: the members of the kinds it
// understands, each only when it has the expected JSON type. Anything else reads as nothing.
struct FirestoreReadValue {
    enum Member : quint8 { stringMember = 1, integerMember = 2, booleanMember = 4, doubleMember = 8, timestampMember = 16 };
    quint8 members = 0; // which of the members below were present with their expected type
    bool booleanValue = false;
    double doubleValue = 0;
    FirestoreReadText stringValue;
    FirestoreReadText integerValue; // 64-bit integers arrive as decimal strings
    FirestoreReadText timestampValue;

    bool has(Member member) const { return (members & member) != 0; }
};

// The parsed answer that the documents decoded from it share (their texts and fields live there).
struct FirestoreDocumentStorage;

// A document of a Firestore answer: its id (the last piece of its resource name) and its typed
// fields. Decoded straight from the answer body, without an intermediate JSON tree or a string
// per value: a library answer can be megabytes, and the store reads only some of the fields.
struct FirestoreDocument {
    std::shared_ptr<const FirestoreDocumentStorage> storage;
    quint32 firstField = 0; // the document's fields in the storage
    quint32 fieldCount = 0;
    std::optional<FirestoreReadText> id; // absent when the name is missing, not a string or has no piece

    // The field's value, or nullptr when the document has no such field (the first of a name
    // given twice). Valid while the document (or a copy of it) lives.
    const FirestoreReadValue* field(QStringView fieldName) const;

    // Readers of one field (nullptr: the field is missing or not a typed-value object).
    static std::optional<QString> readString(const FirestoreReadValue* value);
    // What readString() reads, as the text it would be made from.
    static std::optional<FirestoreReadText> readText(const FirestoreReadValue* value);
    static qint64 readInt(const FirestoreReadValue* value);
    static std::optional<QDateTime> readDate(const FirestoreReadValue* value);
    // The last piece of the name; a fresh upper-case UUID when there is none.
    static QString documentID(const FirestoreDocument& document);
};

// One page of a list answer.
struct FirestoreDocumentPage {
    QList<FirestoreDocument> documents;
    QString nextPageToken;
};

namespace FirestoreDocumentDecoder {
// A list answer: "documents" (empty unless an array of objects) and "nextPageToken".
// Throws MessageError with the parser's text for a body that is not JSON, and
// FirestoreRESTError::invalidPayload for a top level that is not an object.
FirestoreDocumentPage decodePage(const QByteArray& body);
// A single document answer (create); throws as decodePage does.
FirestoreDocument decodeDocument(const QByteArray& body);
} // namespace FirestoreDocumentDecoder
