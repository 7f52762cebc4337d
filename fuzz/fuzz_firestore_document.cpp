// Arbitrary bytes as the single Firestore document a create answers with, read as the library
// reads it: as the category, prompt or skill that was created. Decoding throws the library's
// errors or gives a document; each record has an id (the name's last piece when there is one);
// and a record written back as the document the server would return reads as the same record,
// so what the store shows after a create is what it wrote.
#include "FuzzSupport.h"

#include "Services/Library/FirestoreDocument.h"
#include "Services/Library/FirestoreFieldValue.h"
#include "Services/Library/FirestoreRESTError.h"
#include "Services/Library/LibraryStore.h"
#include "Utilities/MessageError.h"

#include <QJsonDocument>

using FuzzSupport::require;

namespace {
// Dates a server can send back: years 1 to 9999 in UTC.
bool storable(const std::optional<QDateTime>& date) {
    return !date || (date->toUTC().date().year() >= 1 && date->toUTC().date().year() <= 9999);
}

bool storable(const QString& text) { return text.isValidUtf16(); }
bool storable(const std::optional<QString>& text) { return !text || storable(*text); }

FirestoreDocument answerFor(const QString& id, FirestoreFields fields, qint64 order, const std::optional<QDateTime>& createdAt) {
    if (createdAt) fields.emplace(QStringLiteral("createdAt"), FirestoreFieldValue::timestamp(*createdAt));
    QJsonObject object = firestoreFieldsObject(fields);
    object.insert(QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QString::number(order)}});
    const QJsonObject document{
        {QStringLiteral("name"), QStringLiteral("projects/p/databases/(default)/documents/artifacts/a/users/u/items/") + id},
        {QStringLiteral("fields"), object}};
    return FirestoreDocumentDecoder::decodeDocument(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

void roundTrip(const PromptCategory& category) {
    if (!storable(category.name) || !storable(category.colorHex) || !storable(category.createdAt)) return;
    FirestoreFields fields{{QStringLiteral("name"), FirestoreFieldValue::string(category.name)}};
    if (category.colorHex) fields.emplace(QStringLiteral("color"), FirestoreFieldValue::string(*category.colorHex));
    require(LibraryStore::makeCategory(answerFor(category.id, fields, category.order, category.createdAt)) == category);
}

void roundTrip(const PromptItem& prompt) {
    if (!storable(prompt.title) || !storable(prompt.text) || !storable(prompt.categoryID) || !storable(prompt.createdAt)) return;
    const FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(prompt.title)},
                                 {QStringLiteral("text"), FirestoreFieldValue::string(prompt.text)},
                                 {QStringLiteral("categoryId"), FirestoreFieldValue::string(prompt.categoryID)}};
    require(LibraryStore::makePrompt(answerFor(prompt.id, fields, prompt.order, prompt.createdAt)) == prompt);
}

void roundTrip(const SkillItem& skill) {
    if (!storable(skill.title) || !storable(skill.text) || !storable(skill.sourceFilename) || !storable(skill.createdAt)) return;
    FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(skill.title)},
                           {QStringLiteral("text"), FirestoreFieldValue::string(skill.text)}};
    if (skill.sourceFilename) fields.emplace(QStringLiteral("sourceFilename"), FirestoreFieldValue::string(*skill.sourceFilename));
    require(LibraryStore::makeSkill(answerFor(skill.id, fields, skill.order, skill.createdAt)) == skill);
}

template <typename T>
void requireNamed(const T& item, const FirestoreDocument& document) {
    require(!item.id.isEmpty() && !item.id.contains(u'/'));
    if (document.id) require(item.id == document.id->toString());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FirestoreDocument document;
    try {
        document = FirestoreDocumentDecoder::decodeDocument(FuzzSupport::bytes(data, size));
    } catch (const MessageError&) {
        return 0;
    } catch (const FirestoreRESTError& error) {
        require(error.kind() == FirestoreRESTError::Kind::invalidPayload);
        return 0;
    }
    const PromptCategory category = LibraryStore::makeCategory(document);
    const PromptItem prompt = LibraryStore::makePrompt(document);
    const SkillItem skill = LibraryStore::makeSkill(document);
    requireNamed(category, document);
    requireNamed(prompt, document);
    requireNamed(skill, document);
    require(!category.name.isEmpty() || document.field(u"name"));
    require(!prompt.title.isEmpty() || document.field(u"title"));
    roundTrip(category);
    roundTrip(prompt);
    roundTrip(skill);
    return 0;
}
