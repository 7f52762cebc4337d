#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What the library reads of one typed value of a fetched document: the members of the kinds it
// understands, each only when it has the expected JSON type. Anything else reads as nothing.
struct FirestoreReadValue {
    enum Member : quint8 { stringMember = 1, integerMember = 2, booleanMember = 4, doubleMember = 8, timestampMember = 16 };
    quint8 members = 0; // which of the members below were present with their expected type
    bool booleanValue = false;
    double doubleValue = 0;
    QString stringValue;
    QString integerValue; // 64-bit integers arrive as decimal strings
    QString timestampValue;

    bool has(Member member) const { return (members & member) != 0; }
};

// A document of a Firestore answer: its resource name and its typed fields. Decoded straight
// from the answer body, without an intermediate JSON tree (a library answer can be megabytes).
struct FirestoreDocument {
    std::optional<QString> name; // absent when missing or not a string
    QList<std::pair<QString, FirestoreReadValue>> fields;

    // The field's value, or nullptr when the document has no such field.
    const FirestoreReadValue* field(QStringView fieldName) const;

    // Readers of one field (nullptr: the field is missing or not a typed-value object).
    static std::optional<QString> readString(const FirestoreReadValue* value);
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
