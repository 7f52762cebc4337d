/*
 * Builds typed values and turns them into the JSON that a Firestore write carries. A factory sets
 * the kind and the member that goes with it; restValue() later switches on that kind to read the
 * same member back. Maps and arrays nest, so restValue() recurses, for maps by way of
 * firestoreFieldsObject().
 */
#include "Services/Library/FirestoreFieldValue.h"

#include <QJsonArray>

FirestoreFieldValue FirestoreFieldValue::string(QString value) {
    FirestoreFieldValue v(Kind::string);
    v.m_string = std::move(value);
    return v;
}

FirestoreFieldValue FirestoreFieldValue::timestamp(QDateTime value) {
    FirestoreFieldValue v(Kind::timestamp);
    v.m_date = std::move(value);
    return v;
}

FirestoreFieldValue FirestoreFieldValue::map(Map values) {
    FirestoreFieldValue v(Kind::map);
    // Held through a shared pointer to const, so copying a value shares the nested tree instead of
    // cloning it.
    v.m_map = std::make_shared<const Map>(std::move(values));
    return v;
}

FirestoreFieldValue FirestoreFieldValue::array(QList<FirestoreFieldValue> values) {
    FirestoreFieldValue v(Kind::array);
    v.m_array = std::make_shared<const QList<FirestoreFieldValue>>(std::move(values));
    return v;
}

FirestoreFieldValue FirestoreFieldValue::null() { return FirestoreFieldValue(Kind::null); }

QString FirestoreFieldValue::timestampText(const QDateTime& date) {
    // The conversion to UTC has to come first, because the quoted 'Z' is plain text and converts
    // nothing: 14:00 at UTC+2 becomes 12:00:00.000Z.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QJsonObject firestoreFieldsObject(const FirestoreFields& fields) {
    QJsonObject object;
    for (const auto& [name, value] : fields) object.insert(name, value.restValue());
    return object;
}

QJsonObject FirestoreFieldValue::restValue() const {
    switch (m_kind) {
    case Kind::string:
        return {{QStringLiteral("stringValue"), m_string}};
    case Kind::timestamp:
        return {{QStringLiteral("timestampValue"), timestampText(m_date)}};
    case Kind::map:
        return {{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), firestoreFieldsObject(*m_map)}}}};
    case Kind::array: {
        QJsonArray values;
        for (const auto& element : *m_array) values.append(element.restValue());
        return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    case Kind::null:
        break;
    }
    return {{QStringLiteral("nullValue"), QStringLiteral("NULL_VALUE")}};
}
