#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>
#include <memory>

// A typed value written to Firestore. Only the kinds the library writes exist.
class FirestoreFieldValue {
public:
    enum class Kind { string, timestamp, map, array, null };
    using Map = std::map<QString, FirestoreFieldValue>;

    static FirestoreFieldValue string(QString value);
    static FirestoreFieldValue timestamp(QDateTime value);
    static FirestoreFieldValue map(Map values);
    static FirestoreFieldValue array(QList<FirestoreFieldValue> values);
    static FirestoreFieldValue null();

    Kind kind() const { return m_kind; }

    // The value's JSON object for the REST interface, e.g. {"stringValue": "..."}.
    QJsonObject restValue() const;

    // UTC with a three-digit fraction: 2026-01-01T12:00:00.123Z.
    static QString timestampText(const QDateTime& date);

private:
    explicit FirestoreFieldValue(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_string;
    QDateTime m_date;
    std::shared_ptr<const Map> m_map;
    std::shared_ptr<const QList<FirestoreFieldValue>> m_array;
};

// The fields of one document to write, by field name.
using FirestoreFields = FirestoreFieldValue::Map;

// The "fields" object of a write request body.
QJsonObject firestoreFieldsObject(const FirestoreFields& fields);
