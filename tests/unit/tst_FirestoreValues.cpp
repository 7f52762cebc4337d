/*
 * Feeds literal JSON, path segments and addresses to the Firestore, library and prompt
 * optimization code and compares what comes back. Most tests are table driven: a function ending
 * in _data fills the rows, and the one it is named after runs once per row. Tests of single values
 * wrap the value in a document and mostly decode it twice, by the fast parser and by Qt's, because
 * both must read the same. In the address tests an empty expected text stands for a refused input,
 * and only then may an exception arrive. No state is shared between tests; those that need a store
 * or a service build one with fakes.
 */
#include "Services/Library/FirestoreDocument.h"
#include "Services/Library/FirestoreFieldValue.h"
#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/FirestoreRESTError.h"
#include "Services/Library/LibraryStore.h"
#include "Services/Library/PromptOptimizationError.h"
#include "Services/Library/PromptOptimizationService.h"
#include "Utilities/MessageError.h"
#include "support/FakeFirestoreClient.h"
#include "support/FakeIDTokenProvider.h"
#include "Utilities/VirtualTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTest>

// Typed values, readers, paths, error texts, mapping, order and share links: pure functions.
class tst_FirestoreValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs private slots as tests and finds a table by the suffix _data, so the two names
    // of a pair have to change together.
    void restValue_data();
    void restValue();
    void readString_data();
    void readString();
    void readInt_data();
    void readInt();
    void readDate_data();
    void readDate();
    void timestampRoundTripsToTheMillisecond();
    void documentID_data();
    void documentID();
    void documentIDWithoutNameIsFreshUUID();
    void decodePage_data();
    void decodePage();
    void documentsOutliveTheirAnswer();
    void longPagesReadAsShortOnes_data();
    void longPagesReadAsShortOnes();
    void decodeRejectsWhatIsNotAnObject_data();
    void decodeRejectsWhatIsNotAnObject();
    void decodeReadsOnlyTheBodysBytes_data();
    void decodeReadsOnlyTheBodysBytes();
    void fieldsReadInAnyOrder();
    void encodedPath_data();
    void encodedPath();
    void refusedPathSegments_data();
    void refusedPathSegments();
    void documentsURL_data();
    void documentsURL();
    void firestoreErrorBody_data();
    void firestoreErrorBody();
    void errorTexts_data();
    void errorTexts();
    void callableErrorBody_data();
    void callableErrorBody();
    void optimizationEndpoint_data();
    void optimizationEndpoint();
    void mapping_data();
    void mapping();
    void libraryOrder();
    void publicShareURL_data();
    void publicShareURL();
    void shareDocumentIDUsesMilliseconds();
};

namespace {
// QJsonObject keeps its keys sorted and compact output has no white space, so the text can be
// compared with a literal.
QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// One typed value from its JSON text, e.g. {"integerValue":"42"}. `slow`: a number beyond 64 bits
// beside it sends the answer through Qt's parser instead of the fast one.
FirestoreDocument withField(const QByteArray& valueJson, bool slow = false) {
    // The extra member stands before the others and is not read by any test. It is there just to
    // make the number too large for the fast parser.
    const QByteArray extra = slow ? QByteArray(R"("n":123456789012345678901234567890,)") : QByteArray();
    // The value is pasted in as it is, so it must be valid JSON by itself: "3" gives
    // {"name":"a/b","fields":{"f":3}}. The joined bytes are a temporary that is gone on return, so
    // the document can't lean on the caller's buffer.
    return FirestoreDocumentDecoder::decodeDocument("{" + extra + R"("name":"a/b","fields":{"f":)" + valueJson + "}}");
}
} // namespace

void tst_FirestoreValues::restValue_data() {
    QTest::addColumn<QString>("produced");
    QTest::addColumn<QString>("expected");
    // Produces the JSON text while the table is being filled, so that a row holds two plain
    // strings and a mismatch prints both in full.
    const auto row = [](const char* name, const FirestoreFieldValue& v, const char* json) {
        QTest::newRow(name) << QString::fromUtf8(compact(v.restValue())) << QString::fromUtf8(json);
    };
    row("string", FirestoreFieldValue::string(QStringLiteral("a \"b\"")), R"({"stringValue":"a \"b\""})");
    // 89 milliseconds must be written as .089. Without the leading zero, .89 would mean 890.
    row("timestamp", FirestoreFieldValue::timestamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC)),
        R"({"timestampValue":"2026-03-04T05:06:07.089Z"})");
    // The zone is 7200 seconds east of UTC, so 07:06:07 there is 05:06:07Z. The fraction is
    // written even when it is zero.
    row("timestamp from another zone",
        FirestoreFieldValue::timestamp(QDateTime(QDate(2026, 3, 4), QTime(7, 6, 7), QTimeZone(7200))),
        R"({"timestampValue":"2026-03-04T05:06:07.000Z"})");
    row("null", FirestoreFieldValue::null(), R"({"nullValue":"NULL_VALUE"})");
    // An empty map or array still carries its inner "fields" or "values" member rather than an
    // empty object.
    row("empty map", FirestoreFieldValue::map({}), R"({"mapValue":{"fields":{}}})");
    row("empty array", FirestoreFieldValue::array({}), R"({"arrayValue":{"values":[]}})");
    // Nesting goes through the same conversion at each level: the array wraps a map, which wraps a
    // string, and a null keeps its place as an element.
    row("array of maps",
        FirestoreFieldValue::array({FirestoreFieldValue::map({{QStringLiteral("t"), FirestoreFieldValue::string(QStringLiteral("x"))}}),
                                    FirestoreFieldValue::null()}),
        R"({"arrayValue":{"values":[{"mapValue":{"fields":{"t":{"stringValue":"x"}}}},{"nullValue":"NULL_VALUE"}]}})");
}

void tst_FirestoreValues::restValue() {
    QFETCH(QString, produced);
    QFETCH(QString, expected);
    QCOMPARE(produced, expected);
}

void tst_FirestoreValues::readString_data() {
    QTest::addColumn<QByteArray>("value");
    // A QVariant can tell "nothing was read" (invalid) from "an empty string was read" (valid but
    // empty), which a plain QString column would blur.
    QTest::addColumn<QVariant>("expected"); // invalid: nothing
    QTest::newRow("string") << QByteArray(R"({"stringValue":"hi"})") << QVariant(QStringLiteral("hi"));
    QTest::newRow("empty string") << QByteArray(R"({"stringValue":""})") << QVariant(QString(""));
    // Integers arrive as text in this format and are handed on unchanged. Booleans are spelled out
    // as true or false, while doubles, timestamps, nulls and maps are not turned into text.
    QTest::newRow("integer as text") << QByteArray(R"({"integerValue":"42"})") << QVariant(QStringLiteral("42"));
    QTest::newRow("boolean false") << QByteArray(R"({"booleanValue":false})") << QVariant(QStringLiteral("false"));
    QTest::newRow("boolean true") << QByteArray(R"({"booleanValue":true})") << QVariant(QStringLiteral("true"));
    QTest::newRow("double") << QByteArray(R"({"doubleValue":1.5})") << QVariant();
    // The member name alone isn't enough: a stringValue that holds a JSON number reads as nothing.
    QTest::newRow("string value that is a number") << QByteArray(R"({"stringValue":7})") << QVariant();
    QTest::newRow("timestamp") << QByteArray(R"({"timestampValue":"2026-01-01T00:00:00Z"})") << QVariant();
    QTest::newRow("null") << QByteArray(R"({"nullValue":null})") << QVariant();
    // The field is a bare JSON string without the typed wrapper, so there is no stringValue to
    // find.
    QTest::newRow("not an object") << QByteArray(R"("plain")") << QVariant();
    QTest::newRow("map") << QByteArray(R"({"mapValue":{"fields":{}}})") << QVariant();
}

void tst_FirestoreValues::readString() {
    QFETCH(QByteArray, value);
    QFETCH(QVariant, expected);
    for (const bool slow : {false, true}) {
        const FirestoreDocument document = withField(value, slow);
        const auto read = FirestoreDocument::readString(document.field(u"f"));
        // Presence is compared before the text, so that the optional is only dereferenced when it
        // holds a value.
        QCOMPARE(read.has_value(), expected.isValid());
        if (read) QCOMPARE(*read, expected.toString());
        // Looking up a field that isn't there must be harmless too, and reads as nothing with
        // either parser.
        QVERIFY(!FirestoreDocument::readString(document.field(u"missing")));
    }
}

void tst_FirestoreValues::readInt_data() {
    QTest::addColumn<QByteArray>("value");
    // readInt has no way to report failure: whatever it can't read becomes 0. The rows that expect
    // 0 therefore mean "not readable".
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray(R"({"integerValue":"42"})") << qint64(42);
    QTest::newRow("leading plus") << QByteArray(R"({"integerValue":"+7"})") << qint64(7);
    QTest::newRow("negative") << QByteArray(R"({"integerValue":"-12"})") << qint64(-12);
    // This row and the next are the two ends of the range. Reading the digits as a double would
    // lose the last ones, since a double holds about 15 to 17 significant digits.
    QTest::newRow("64-bit maximum") << QByteArray(R"({"integerValue":"9223372036854775807"})")
                                    << std::numeric_limits<qint64>::max();
    QTest::newRow("64-bit minimum") << QByteArray(R"({"integerValue":"-9223372036854775808"})")
                                    << std::numeric_limits<qint64>::min();
    // 12345678901234567890 is larger than 9223372036854775807. The result is 0, neither wrapped
    // around nor held at the maximum.
    QTest::newRow("twenty digits") << QByteArray(R"({"integerValue":"12345678901234567890"})") << qint64(0);
    // "5ab" is not an integer as a whole, so the 5 is not taken from it. The reader goes on to
    // doubleValue, where 3.9 is cut to 3.
    QTest::newRow("trailing letters beside double") << QByteArray(R"({"integerValue":"5ab","doubleValue":3.9})") << qint64(3);
    QTest::newRow("space inside") << QByteArray(R"({"integerValue":" 5"})") << qint64(0);
    QTest::newRow("sign only") << QByteArray(R"({"integerValue":"-"})") << qint64(0);
    QTest::newRow("empty") << QByteArray(R"({"integerValue":""})") << qint64(0);
    // integerValue counts only as text; a JSON number under that name is not read, and with no
    // doubleValue beside it the result is 0.
    QTest::newRow("integer as JSON number") << QByteArray(R"({"integerValue":5})") << qint64(0);
    // The fraction is cut towards zero. Rounding down would give -4.
    QTest::newRow("negative double") << QByteArray(R"({"doubleValue":-3.9})") << qint64(-3);
    QTest::newRow("double as integer literal") << QByteArray(R"({"doubleValue":12})") << qint64(12);
    // Converting a double outside the range of qint64 is undefined in C++, so the range has to be
    // checked before the cast.
    QTest::newRow("double beyond 64 bits") << QByteArray(R"({"doubleValue":1e300})") << qint64(0);
    // This is one more than the largest qint64. That maximum, turned into a double, rounds up to
    // this very number, so a check for "not greater than the maximum" would let it through.
    QTest::newRow("double at 2^63") << QByteArray(R"({"doubleValue":9223372036854775808})") << qint64(0);
    QTest::newRow("double NaN as text") << QByteArray(R"({"doubleValue":"NaN"})") << qint64(0);
    QTest::newRow("string value") << QByteArray(R"({"stringValue":"3"})") << qint64(0);
    QTest::newRow("not an object") << QByteArray("3") << qint64(0);
}

void tst_FirestoreValues::readInt() {
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    // The fast parser and Qt's may hold numbers differently inside, yet both must give the same
    // integer for each row.
    QCOMPARE(FirestoreDocument::readInt(withField(value).field(u"f")), expected);
    QCOMPARE(FirestoreDocument::readInt(withField(value, true).field(u"f")), expected);
}

void tst_FirestoreValues::readDate_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QDateTime>("expected"); // invalid: nothing
    // The rows are built around this one moment, so each shows only how its spelling differs.
    const QDateTime base(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QTest::newRow("fraction") << QByteArray(R"({"timestampValue":"2026-01-02T03:04:05.678Z"})") << base.addMSecs(678);
    // Nine digits are accepted, but QDateTime holds milliseconds: .123456789 becomes 123 ms.
    QTest::newRow("nanoseconds") << QByteArray(R"({"timestampValue":"2026-01-02T03:04:05.123456789Z"})") << base.addMSecs(123);
    QTest::newRow("no fraction") << QByteArray(R"({"timestampValue":"2026-01-02T03:04:05Z"})") << base;
    // Two hours ahead of UTC, 05:04:05 is the same moment as 03:04:05Z.
    QTest::newRow("offset") << QByteArray(R"({"timestampValue":"2026-01-02T05:04:05+02:00"})") << base;
    // From here on the texts are close to valid but are refused. A time without a zone, for one,
    // would otherwise depend on the zone of the machine.
    QTest::newRow("space for T") << QByteArray(R"({"timestampValue":"2026-01-02 03:04:05Z"})") << QDateTime();
    QTest::newRow("no zone") << QByteArray(R"({"timestampValue":"2026-01-02T03:04:05"})") << QDateTime();
    QTest::newRow("empty fraction") << QByteArray(R"({"timestampValue":"2026-01-02T03:04:05.Z"})") << QDateTime();
    // The text has the right shape but names no real day. It must give nothing and not roll over
    // into March.
    QTest::newRow("no such day") << QByteArray(R"({"timestampValue":"2026-02-30T03:04:05Z"})") << QDateTime();
    QTest::newRow("trailing text") << QByteArray(R"({"timestampValue":"2026-01-02T03:04:05Zx"})") << QDateTime();
    QTest::newRow("not a string") << QByteArray(R"({"timestampValue":1})") << QDateTime();
    // A well-formed date under stringValue is still a string. The type is taken from the member's
    // name, not from how the text looks.
    QTest::newRow("string value") << QByteArray(R"({"stringValue":"2026-01-02T03:04:05Z"})") << QDateTime();
}

void tst_FirestoreValues::readDate() {
    QFETCH(QByteArray, value);
    QFETCH(QDateTime, expected);
    for (const bool slow : {false, true}) {
        const auto read = FirestoreDocument::readDate(withField(value, slow).field(u"f"));
        QCOMPARE(read.has_value(), expected.isValid());
        // Moments are compared, not QDateTime fields, so the zone in which the reader reports its
        // result doesn't matter.
        if (read) QCOMPARE(read->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }
}

void tst_FirestoreValues::timestampRoundTripsToTheMillisecond() {
    // This is 2026-01-01T00:00:00.123Z. The 123 ms are there so that a fraction lost in either
    // direction would show.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC);
    // Writes with one class and reads with the other, which ties the format of restValue() to what
    // readDate() accepts.
    const QJsonObject rest = FirestoreFieldValue::timestamp(moment).restValue();
    const auto read = FirestoreDocument::readDate(withField(compact(rest)).field(u"f"));
    QVERIFY(read);
    QCOMPARE(read->toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
}

void tst_FirestoreValues::documentID_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    // The id is the last part of the resource name: .../documents/a/b/p1 gives p1.
    QTest::newRow("full name") << QByteArray(R"({"name":"projects/p/databases/(default)/documents/a/b/p1"})") << "p1";
    QTest::newRow("no slash") << QByteArray(R"({"name":"lonely"})") << "lonely";
    // The empty part after the last slash is skipped, so "a/b/" gives b and not an empty id.
    QTest::newRow("trailing slash") << QByteArray(R"({"name":"a/b/"})") << "b";
}

void tst_FirestoreValues::documentID() {
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(FirestoreDocument::documentID(FirestoreDocumentDecoder::decodeDocument(json)), expected);
}

void tst_FirestoreValues::documentIDWithoutNameIsFreshUUID() {
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // Four ways to have no usable name: missing, not a string, empty, and nothing but slashes.
    // None of them may lead to an empty id.
    for (const QByteArray& json : {QByteArray("{}"), QByteArray(R"({"name":7})"), QByteArray(R"({"name":""})"),
                                  QByteArray(R"({"name":"///"})")}) {
        const FirestoreDocument document = FirestoreDocumentDecoder::decodeDocument(json);
        const QString first = FirestoreDocument::documentID(document);
        QVERIFY2(uuid.match(first).hasMatch(), qPrintable(first));
        // Asking twice gives two different ids, because the made-up one is not kept in the
        // document. Code that needs a steady id has to ask once and keep the answer.
        QVERIFY(first != FirestoreDocument::documentID(document));
    }
}

void tst_FirestoreValues::decodePage_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("nextPageToken");
    // An answer without a "documents" member is a valid, empty page and not an error.
    QTest::newRow("empty collection") << QByteArray("{}") << QStringList() << QString();
    QTest::newRow("documents a string") << QByteArray(R"({"documents":"x"})") << QStringList() << QString();
    QTest::newRow("array of strings") << QByteArray(R"({"documents":["a","b"]})") << QStringList() << QString();
    // One element that isn't an object empties the whole list: c/a is dropped as well, although it
    // is fine by itself.
    QTest::newRow("one non-object") << QByteArray(R"({"documents":[{"name":"c/a"},3]})") << QStringList() << QString();
    // The first of two equal keys decides even when it is no use. In the second document the 5
    // comes first, so it has no id, and the later "c/late" doesn't step in.
    QTest::newRow("the first name counts")
        << QByteArray(R"({"documents":[{"name":"c/first","name":"c/second"},{"name":5,"name":"c/late"}]})")
        << QStringList{"first", "<uuid>"} << QString();
    // Malformed "fields" do not cost the document its place: c/b is still listed and keeps its id.
    QTest::newRow("two documents and a token")
        << QByteArray(R"({"documents":[{"name":"c/a"},{"name":"c/b","fields":5}],"nextPageToken":"t1"})")
        << QStringList{"a", "b"} << "t1";
    // Still JSON, though beyond what the fast parser takes: the slow path reads it.
    QTest::newRow("integer beyond 64 bits")
        << QByteArray(R"({"documents":[{"name":"c/big","fields":{"n":{"doubleValue":123456789012345678901234567890}}}]})")
        << QStringList{"big"} << QString();
}

void tst_FirestoreValues::decodePage() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QFETCH(QString, nextPageToken);
    const FirestoreDocumentPage page = FirestoreDocumentDecoder::decodePage(body);
    QStringList read;
    // documentID() would invent a random id for a document without one, which no row could expect.
    // The test looks at the stored id first and writes a fixed marker instead.
    for (const auto& d : page.documents) read << (d.id ? FirestoreDocument::documentID(d) : QStringLiteral("<uuid>"));
    QCOMPARE(read, ids);
    QCOMPARE(page.nextPageToken, nextPageToken);
}

void tst_FirestoreValues::longPagesReadAsShortOnes_data() {
    QTest::addColumn<bool>("slow");
    QTest::newRow("fast parser, in chunks") << false;
    QTest::newRow("Qt's parser") << true;
}

// A page long enough to be read in chunks on several threads (or one that only Qt's parser
// takes) reads as the same documents read one by one: ids, every kind of value, missing and
// odd fields.
void tst_FirestoreValues::longPagesReadAsShortOnes() {
    QFETCH(bool, slow);
    QJsonArray documents;
    // The steps 3, 5, 7, 11 and 13 have no common factor, so the mix of present and missing fields
    // keeps changing from one document to the next. Document 0 has all of the fields but no name.
    for (int i = 0; i < 3000; ++i) {
        // The ü takes two bytes in UTF-8, so a place counted in characters and one counted in
        // bytes drift apart along the page.
        QJsonObject fields{{QStringLiteral("title"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("t%1 ü").arg(i)}}}};
        if (i % 3 == 0) fields.insert(QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QString::number(i)}});
        // Among the multiples of 5 the value alternates: true for 0, false for 5, true for 10.
        if (i % 5 == 0) fields.insert(QStringLiteral("categoryId"), QJsonObject{{QStringLiteral("booleanValue"), i % 2 == 0}});
        if (i % 7 == 0) fields.insert(QStringLiteral("createdAt"), QJsonObject{{QStringLiteral("timestampValue"), QStringLiteral("2026-01-02T03:04:05Z")}});
        // A bare number in place of a typed object. It must read as nothing without disturbing the
        // fields around it.
        if (i % 11 == 0) fields.insert(QStringLiteral("text"), 3);
        QJsonObject document{{QStringLiteral("fields"), fields}};
        if (i % 13 != 0) document.insert(QStringLiteral("name"), QStringLiteral("projects/p/databases/(default)/documents/c/d%1").arg(i));
        documents.append(document);
    }
    QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson();
    // The quotes limit the replacement to the key. The names hold /documents/ as well, but without
    // quotes around it, so they stay as they are.
    if (slow) body.replace("\"documents\"", R"("n":123456789012345678901234567890,"documents")");
    const FirestoreDocumentPage page = FirestoreDocumentDecoder::decodePage(body);
    QCOMPARE(page.documents.size(), documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i) {
        // The reference is decoded from the text of this one document, without the oversized
        // number. In the slow run this also sets Qt's parser against the fast one.
        const FirestoreDocument alone = FirestoreDocumentDecoder::decodeDocument(QJsonDocument(documents[i].toObject()).toJson());
        const FirestoreDocument& read = page.documents[i];
        // Presence is compared first, because two documents without an id would each get a fresh
        // UUID and never be equal.
        QCOMPARE(read.id.has_value(), alone.id.has_value());
        if (read.id) QCOMPARE(FirestoreDocument::documentID(read), FirestoreDocument::documentID(alone));
        // Between them these cover a plain string, a boolean that is sometimes missing, and a bare
        // number that has no text.
        for (const QString& name : {QStringLiteral("title"), QStringLiteral("categoryId"), QStringLiteral("text")})
            QCOMPARE(FirestoreDocument::readString(read.field(name)), FirestoreDocument::readString(alone.field(name)));
        QCOMPARE(FirestoreDocument::readInt(read.field(u"order")), FirestoreDocument::readInt(alone.field(u"order")));
        QCOMPARE(FirestoreDocument::readDate(read.field(u"createdAt")), FirestoreDocument::readDate(alone.field(u"createdAt")));
    }
}

// Documents point into the answer they came from: a kept copy still reads its own values after
// the page is gone and later answers were decoded (the parser's buffers are reused).
void tst_FirestoreValues::documentsOutliveTheirAnswer() {
    const auto page = [](const char* text) {
        return QByteArray(R"({"documents":[{"name":"c/d1","fields":{"title":{"stringValue":")") + text +
               R"("},"order":{"integerValue":"7"}}}]})";
    };
    // Declared outside the block so that it outlives the page. At the closing brace the page and
    // the list that held the original are destroyed.
    FirestoreDocument kept;
    {
        const FirestoreDocumentPage first = FirestoreDocumentDecoder::decodePage(page("Erste Zeile ä"));
        QCOMPARE(first.documents.size(), 1);
        kept = first.documents.first();
    }
    // One text is shorter and one longer than the first, so a reused buffer is both overwritten in
    // place and made to grow. Either would spoil a kept document that still pointed into it.
    for (const char* other : {"second", "a longer third answer that needs more room than the first"}) {
        const FirestoreDocumentPage later = FirestoreDocumentDecoder::decodePage(page(other));
        QCOMPARE(FirestoreDocument::readString(later.documents.first().field(u"title")), QString::fromUtf8(other));
    }
    // Checks a string, a number and the id, since each of them is read from the old answer only
    // now.
    QCOMPARE(FirestoreDocument::readString(kept.field(u"title")), QStringLiteral("Erste Zeile ä"));
    QCOMPARE(FirestoreDocument::readInt(kept.field(u"order")), 7);
    QCOMPARE(FirestoreDocument::documentID(kept), QStringLiteral("d1"));
}

void tst_FirestoreValues::decodeRejectsWhatIsNotAnObject_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isPayloadError"); // else the parser's error
    // Well-formed JSON of the wrong shape is reported as invalidPayload. The other three are not
    // complete JSON, so the parser itself fails and its own message is passed on as a
    // MessageError.
    QTest::newRow("top-level array") << QByteArray("[]") << true;
    QTest::newRow("html") << QByteArray("<html><body>Bad gateway</body></html>") << false;
    QTest::newRow("truncated") << QByteArray(R"({"documents":[{"name":)") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_FirestoreValues::decodeRejectsWhatIsNotAnObject() {
    QFETCH(QByteArray, body);
    QFETCH(bool, isPayloadError);
    try {
        FirestoreDocumentDecoder::decodePage(body);
        // Reached only when nothing was thrown. QFAIL records a failure and returns; it throws
        // nothing that the handlers below could catch.
        QFAIL("decoded");
    } catch (const FirestoreRESTError& e) {
        QVERIFY(isPayloadError);
        QCOMPARE(e.errorDescription(), QStringLiteral("Kestavine couldn't decode the Firestore response."));
    } catch (const MessageError& e) {
        QVERIFY(!isPayloadError);
        // The parser's wording isn't fixed here; it only has to say something.
        QVERIFY(!e.errorDescription().isEmpty());
    }
}

void tst_FirestoreValues::decodeReadsOnlyTheBodysBytes_data() {
    QTest::addColumn<bool>("roomToSpare");
    QTest::newRow("no room after the body") << false;
    QTest::newRow("room after the body") << true;
}

// A body is parsed where it lies only when its allocation has room past its end; either way the
// bytes past the end never count, even when they would complete the document.
void tst_FirestoreValues::decodeReadsOnlyTheBodysBytes() {
    QFETCH(bool, roomToSpare);
    const QByteArray whole = R"({"documents":[{"name":"c/d1","fields":{"title":{"stringValue":"Ä title"}}}]})";
    // Ends right before "fields", which leaves {"documents":[{"name":"c/d1", and that is not
    // complete JSON.
    const QByteArray cut = whole.left(whole.indexOf("\"fields\""));
    const auto laidOut = [&](const QByteArray& text) {
        // fromRawData() neither copies nor allocates, so the array has no spare capacity to offer.
        // The bytes stay with the argument, which has to outlive the result; whole and cut both
        // do.
        if (!roomToSpare) return QByteArray::fromRawData(text.constData(), text.size());
        // With the shortened text, the rest of the whole document still lies behind the end. A
        // parser that ran past the size would find the missing part there and succeed.
        QByteArray body = whole + QByteArray(256, ' ');
        body.truncate(text.size()); // keeps the allocation and the bytes after the end
        return body;
    };
    const QByteArray body = laidOut(whole);
    const FirestoreDocumentPage page = FirestoreDocumentDecoder::decodePage(body);
    QCOMPARE(page.documents.size(), 1);
    QCOMPARE(FirestoreDocument::readString(page.documents[0].field(u"title")), QStringLiteral("Ä title"));
    // The cut body must fail in both layouts. Success would mean that bytes behind the end had
    // been read.
    QVERIFY_THROWS_EXCEPTION(MessageError, FirestoreDocumentDecoder::decodePage(laidOut(cut)));
}

// Documents that list their fields in different orders, or lack some, each read their own.
void tst_FirestoreValues::fieldsReadInAnyOrder() {
    // The second document lists the same fields in another order, the third has only one, and the
    // fourth begins with a name not seen before. A lookup that trusted a field's position in the
    // document before would return the wrong value.
    const QByteArray body = R"({"documents":[
        {"name":"c/a","fields":{"title":{"stringValue":"A"},"order":{"integerValue":"1"},"text":{"stringValue":"a"}}},
        {"name":"c/b","fields":{"order":{"integerValue":"2"},"text":{"stringValue":"b"},"title":{"stringValue":"B"}}},
        {"name":"c/c","fields":{"text":{"stringValue":"c"}}},
        {"name":"c/d","fields":{"extra":{"stringValue":"x"},"title":{"stringValue":"D"},"order":{"integerValue":"4"}}}]})";
    const FirestoreDocumentPage page = FirestoreDocumentDecoder::decodePage(body);
    QCOMPARE(page.documents.size(), 4);
    const auto read = [&](int i, QStringView field) { return FirestoreDocument::readString(page.documents[i].field(field)); };
    QCOMPARE(read(0, u"title"), QStringLiteral("A"));
    QCOMPARE(read(1, u"title"), QStringLiteral("B"));
    QCOMPARE(read(1, u"text"), QStringLiteral("b"));
    // Must be nothing, and not the "B" left over from the document before.
    QCOMPARE(read(2, u"title"), std::nullopt);
    QCOMPARE(read(2, u"text"), QStringLiteral("c"));
    QCOMPARE(read(3, u"title"), QStringLiteral("D"));
    QCOMPARE(read(3, u"text"), std::nullopt);
    // A field that occurs in a single document is found as well, and it doesn't shift the ones
    // after it.
    QCOMPARE(read(3, u"extra"), QStringLiteral("x"));
    QCOMPARE(FirestoreDocument::readInt(page.documents[1].field(u"order")), 2);
    QCOMPARE(FirestoreDocument::readInt(page.documents[3].field(u"order")), 4);
}

void tst_FirestoreValues::encodedPath_data() {
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringList{"artifacts", "app", "users", "u1", "prompts"} << "artifacts/app/users/u1/prompts";
    QTest::newRow("space") << QStringList{"a b"} << "a%20b";
    // Left as they are, ? would begin the query and # the fragment, and % would look like the
    // start of an escape. The % itself becomes %25.
    QTest::newRow("query and fragment characters") << QStringList{"a?b#c%d"} << "a%3Fb%23c%25d";
    // URL syntax allows these characters inside a path segment, so they are left alone; escaping
    // them would still be valid but would change the text of the address.
    QTest::newRow("kept sub-delimiters") << QStringList{"x-._~!$&'()*+,;=:@"} << "x-._~!$&'()*+,;=:@";
    // é is the two bytes C3 A9 in UTF-8, and each byte gets its own escape.
    QTest::newRow("non-ASCII as UTF-8") << QStringList{QStringLiteral("é")} << "%C3%A9";
    // Empty segments are neither dropped nor refused here, so keeping ids non-empty is up to the
    // caller.
    QTest::newRow("empty segment kept") << QStringList{"a", "", "b"} << "a//b";
}

void tst_FirestoreValues::encodedPath() {
    QFETCH(QStringList, segments);
    QFETCH(QString, expected);
    QCOMPARE(FirestoreRESTClient::encodedPath(segments), expected);
}

// Each list entry must stay exactly one step of the path. A slash inside would add steps, and URL
// handling resolves dot segments: users/../prompts turns into prompts, a different collection.
void tst_FirestoreValues::refusedPathSegments_data() {
    QTest::addColumn<QStringList>("segments");
    QTest::newRow("slash inside") << QStringList{"users", "u1/../u2", "prompts"};
    QTest::newRow("dot") << QStringList{"users", ".", "prompts"};
    QTest::newRow("dot dot") << QStringList{"users", "..", "prompts"};
}

void tst_FirestoreValues::refusedPathSegments() {
    QFETCH(QStringList, segments);
    try {
        // The result is not used; the test is only about the exception.
        FirestoreRESTClient::encodedPath(segments);
        QFAIL("accepted");
    } catch (const FirestoreRESTError& e) {
        QCOMPARE(e.kind(), FirestoreRESTError::Kind::invalidURL);
    }
}

void tst_FirestoreValues::documentsURL_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("project");
    // Each row asks for the same two segments, c and "d e", so the expected addresses differ only
    // in their base and project.
    QTest::addColumn<QString>("expected"); // empty: invalidURL
    QTest::newRow("public host") << "https://firestore.googleapis.com" << "demo-test"
                                 << "https://firestore.googleapis.com/v1/projects/demo-test/databases/(default)/documents/c/d%20e";
    QTest::newRow("emulator") << "http://127.0.0.1:8085" << "demo-test"
                              << "http://127.0.0.1:8085/v1/projects/demo-test/databases/(default)/documents/c/d%20e";
    // The base brings a path and a closing slash. The prefix is kept and the slash is not doubled
    // before v1.
    QTest::newRow("base with prefix") << "http://127.0.0.1:9/firestore/" << "p1"
                                      << "http://127.0.0.1:9/firestore/v1/projects/p1/databases/(default)/documents/c/d%20e";
    // The project id becomes part of the path, so a slash or a question mark in it would change
    // the structure of the address. The rows below show that capitals and an empty id are refused
    // too.
    QTest::newRow("project with slash") << "https://firestore.googleapis.com" << "a/b" << QString();
    QTest::newRow("project with query") << "https://firestore.googleapis.com" << "a?b" << QString();
    QTest::newRow("upper-case project") << "https://firestore.googleapis.com" << "Demo" << QString();
    QTest::newRow("empty project") << "https://firestore.googleapis.com" << "" << QString();
}

void tst_FirestoreValues::documentsURL() {
    QFETCH(QString, base);
    QFETCH(QString, project);
    QFETCH(QString, expected);
    Endpoints endpoints;
    // Only the Firestore address is set; the other endpoints play no part in building this URL.
    endpoints.firestore = QUrl(base);
    FirestoreRESTClient client(endpoints, project);
    try {
        const QUrl url = client.documentsURL({QStringLiteral("c"), QStringLiteral("d e")});
        // Fully encoded, because the default form of toString() would show %20 as a space. If a
        // row that expects a refusal gets here, comparing with its empty text fails, so a wrongly
        // accepted project is noticed.
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    } catch (const FirestoreRESTError& e) {
        QVERIFY2(expected.isEmpty(), "unexpected invalidURL");
        QCOMPARE(e.kind(), FirestoreRESTError::Kind::invalidURL);
    }
}

void tst_FirestoreValues::firestoreErrorBody_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("error message") << QByteArray(R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})")
                                   << 403 << "Missing or insufficient permissions.";
    // A message that is present but empty is still the answer; it falls back neither to the body
    // nor to the status.
    QTest::newRow("empty message") << QByteArray(R"({"error":{"message":""}})") << 400 << "";
    // Without a text under error.message the body itself is shown, so nothing the server said is
    // lost. The same holds for a message of another type and for HTML.
    QTest::newRow("error is a string") << QByteArray(R"({"error":"nope"})") << 400 << R"({"error":"nope"})";
    QTest::newRow("message not a string") << QByteArray(R"({"error":{"message":5}})") << 400 << R"({"error":{"message":5}})";
    QTest::newRow("html page") << QByteArray("<html>Not Found</html>") << 404 << "<html>Not Found</html>";
    QTest::newRow("empty body") << QByteArray() << 503 << "Firestore returned HTTP 503.";
    // These bytes can't be shown as text. The status takes their place, as it does for an empty
    // body.
    QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe\xfd") << 500 << "Firestore returned HTTP 500.";
}

void tst_FirestoreValues::firestoreErrorBody() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    const FirestoreRESTError error = FirestoreRESTClient::decodeFirestoreError(body, status);
    // Whatever the body looks like, the result is an apiError; only the text varies.
    QCOMPARE(error.kind(), FirestoreRESTError::Kind::apiError);
    QCOMPARE(error.errorDescription(), message);
}

void tst_FirestoreValues::errorTexts_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    // apiError passes on the text it is given, while the other kinds take no argument and have one
    // fixed sentence each. The table pins the exact wording, so a change of text has to be made
    // here too.
    QTest::newRow("apiError") << FirestoreRESTError::apiError(QStringLiteral("boom")).errorDescription() << "boom";
    QTest::newRow("invalidURL") << FirestoreRESTError::invalidURL().errorDescription()
                                << "Kestavine couldn't build the Firestore request URL.";
    QTest::newRow("invalidResponse") << FirestoreRESTError::invalidResponse().errorDescription()
                                     << "Kestavine received an invalid Firestore response.";
    QTest::newRow("invalidPayload") << FirestoreRESTError::invalidPayload().errorDescription()
                                    << "Kestavine couldn't decode the Firestore response.";
    QTest::newRow("notSignedIn") << FirestoreRESTError::notSignedIn().errorDescription()
                                 << "Sign in before creating or sharing prompts, skills, or categories.";
    // The two error classes share names such as invalidURL but have different sentences, so the
    // rows of the second set are marked "optimization" where the names clash.
    QTest::newRow("optimization apiError") << PromptOptimizationError::apiError(QStringLiteral("x")).errorDescription() << "x";
    QTest::newRow("emptyPrompt") << PromptOptimizationError::emptyPrompt().errorDescription()
                                 << "Write prompt text before optimizing.";
    QTest::newRow("optimization invalidURL") << PromptOptimizationError::invalidURL().errorDescription()
                                             << "Kestavine couldn't build the AI optimization request.";
    QTest::newRow("optimization invalidResponse") << PromptOptimizationError::invalidResponse().errorDescription()
                                                  << "Kestavine received an invalid AI optimization response.";
    QTest::newRow("optimization invalidPayload") << PromptOptimizationError::invalidPayload().errorDescription()
                                                 << "Kestavine couldn't decode the AI optimization response.";
    QTest::newRow("missingOptimizedText") << PromptOptimizationError::missingOptimizedText().errorDescription()
                                          << "AI optimization did not return prompt text.";
}

void tst_FirestoreValues::errorTexts() {
    QFETCH(QString, description);
    QFETCH(QString, expected);
    QCOMPARE(description, expected);
}

void tst_FirestoreValues::callableErrorBody_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("message") << QByteArray(R"({"error":{"message":"Too long","status":"INVALID_ARGUMENT"}})") << 400 << "Too long";
    // An empty message is preferred to a status that has something to say: what counts is that the
    // message is there.
    QTest::newRow("empty message wins") << QByteArray(R"({"error":{"message":"","status":"INTERNAL"}})") << 500 << "";
    // The status is used only when there is no message at all.
    QTest::newRow("status only") << QByteArray(R"({"error":{"status":"INTERNAL"}})") << 500 << "INTERNAL";
    // An error object with neither text gives a fixed sentence. decodeFirestoreError() differs
    // here: when it finds no usable message it shows the raw body.
    QTest::newRow("empty error object") << QByteArray(R"({"error":{}})") << 500 << "AI optimization failed.";
    // Here error is no object, so the body is shown as it came, just like plain text. Only an
    // empty body leads to the sentence with the HTTP status.
    QTest::newRow("error is a string") << QByteArray(R"({"error":"x"})") << 500 << R"({"error":"x"})";
    QTest::newRow("plain text") << QByteArray("Bad Gateway") << 502 << "Bad Gateway";
    QTest::newRow("empty body") << QByteArray() << 502 << "AI optimization returned HTTP 502.";
}

void tst_FirestoreValues::callableErrorBody() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    QCOMPARE(PromptOptimizationService::decodeCallableError(body, status).errorDescription(), message);
}

void tst_FirestoreValues::optimizationEndpoint_data() {
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("expected"); // empty: invalidURL
    // With no functions address set, the project becomes part of the host name, after the region.
    QTest::newRow("public host form") << "" << "my-proj" << "https://us-central1-my-proj.cloudfunctions.net/optimizePrompt";
    // With an address set, the host stays as given and the project and region move into the path.
    QTest::newRow("emulator path form") << "http://127.0.0.1:5001" << "demo-test"
                                        << "http://127.0.0.1:5001/demo-test/us-central1/optimizePrompt";
    QTest::newRow("host-changing project") << "" << "evil.example/x" << QString();
    // In an address, what stands before the @ is user information. The host would become
    // b.cloudfunctions.net.
    QTest::newRow("project with at sign") << "" << "a@b" << QString();
}

void tst_FirestoreValues::optimizationEndpoint() {
    QFETCH(QString, functions);
    QFETCH(QString, project);
    QFETCH(QString, expected);
    Endpoints endpoints;
    endpoints.functions = QUrl(functions);
    PromptOptimizationService service(endpoints, project, std::make_shared<FakeIDTokenProvider>());
    try {
        // As in documentsURL(), a project that is wrongly accepted fails here against the empty
        // expected text.
        QCOMPARE(service.endpointURL().toString(), expected);
    } catch (const PromptOptimizationError& e) {
        QVERIFY2(expected.isEmpty(), "unexpected invalidURL");
        QCOMPARE(e.kind(), PromptOptimizationError::Kind::invalidURL);
    }
}

void tst_FirestoreValues::mapping_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // For a prompt without a category the table has an empty string and not an invalid value,
    // since its categoryID is a plain string and can't be absent.
    QTest::addColumn<QVariant>("extra"); // colour, category id or source file name; invalid: absent
    QTest::addColumn<qint64>("order");
    QTest::newRow("category defaults") << "category" << QByteArray("{}") << "Untitled Category" << "" << QVariant() << qint64(0);
    // The name goes through the same reading as other strings, so an integer 12 becomes the title
    // "12".
    QTest::newRow("category integer name") << "category" << QByteArray(R"({"name":{"integerValue":"12"},"color":{"stringValue":"#AABBCC"},"order":{"integerValue":"2"}})")
                                           << "12" << "" << QVariant(QStringLiteral("#AABBCC")) << qint64(2);
    // An empty colour is kept as an empty string, which is different from having no colour, as in
    // the row of defaults.
    QTest::newRow("category empty colour") << "category" << QByteArray(R"({"name":{"stringValue":"W"},"color":{"stringValue":""}})")
                                           << "W" << "" << QVariant(QString("")) << qint64(0);
    QTest::newRow("prompt defaults") << "prompt" << QByteArray("{}") << "Untitled Prompt" << "" << QVariant(QString("")) << qint64(0);
    // Only a missing or unreadable title is replaced by "Untitled Prompt". One that was stored
    // empty stays empty.
    QTest::newRow("prompt empty title stays") << "prompt" << QByteArray(R"({"title":{"stringValue":""},"text":{"stringValue":"t"},"categoryId":{"stringValue":"c1"}})")
                                              << "" << "t" << QVariant(QStringLiteral("c1")) << qint64(0);
    // Each field has a wrong type: a double is no title, a bare string lacks its typed wrapper,
    // and an order stored as a string is not parsed. Each falls back to its own default.
    QTest::newRow("prompt wrong types") << "prompt" << QByteArray(R"({"title":{"doubleValue":1},"text":"raw","order":{"stringValue":"4"}})")
                                        << "Untitled Prompt" << "" << QVariant(QString("")) << qint64(0);
    // A skill without title and text takes them from name and content.
    QTest::newRow("skill name and content") << "skill" << QByteArray(R"({"name":{"stringValue":"N"},"content":{"stringValue":"C"}})")
                                            << "N" << "C" << QVariant() << qint64(0);
    // The title is present, though empty, so name is not consulted. Falling back on an empty title
    // would give "N".
    QTest::newRow("skill empty title does not fall back") << "skill" << QByteArray(R"({"title":{"stringValue":""},"name":{"stringValue":"N"}})")
                                                          << "" << "" << QVariant() << qint64(0);
    QTest::newRow("skill defaults") << "skill" << QByteArray("{}") << "Untitled Skill" << "" << QVariant() << qint64(0);
    // An order stored as a double is accepted and cut: 3.7 becomes 3.
    QTest::newRow("skill source file") << "skill" << QByteArray(R"({"title":{"stringValue":"T"},"text":{"stringValue":"X"},"sourceFilename":{"stringValue":"a.md"},"order":{"doubleValue":3.7}})")
                                       << "T" << "X" << QVariant(QStringLiteral("a.md")) << qint64(3);
}

void tst_FirestoreValues::mapping() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, fields);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QVariant, extra);
    QFETCH(qint64, order);
    // The createTime beside the fields is no real timestamp, and the mapping still has to succeed.
    const FirestoreDocument document = FirestoreDocumentDecoder::decodeDocument(
        R"({"name":"c/id1","fields":)" + fields + R"(,"createTime":"x"})");
    // Turns an absent optional into an invalid QVariant, the form the table uses for it.
    const auto optionalText = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    // A category has no text, so that column is left empty in its rows and not compared; its name
    // is held in the title column.
    if (kind == u"category") {
        const PromptCategory c = LibraryStore::makeCategory(document);
        QCOMPARE(c.id, QStringLiteral("id1"));
        QCOMPARE(c.name, title);
        QCOMPARE(optionalText(c.colorHex), extra);
        QCOMPARE(c.order, order);
    } else if (kind == u"prompt") {
        const PromptItem p = LibraryStore::makePrompt(document);
        QCOMPARE(p.title, title);
        QCOMPARE(p.text, text);
        // The plain string is wrapped directly, so even an empty category id arrives as a valid
        // QVariant.
        QCOMPARE(QVariant(p.categoryID), extra);
        QCOMPARE(p.order, order);
    } else {
        const SkillItem s = LibraryStore::makeSkill(document);
        QCOMPARE(s.title, title);
        QCOMPARE(s.text, text);
        QCOMPARE(optionalText(s.sourceFilename), extra);
        QCOMPARE(s.order, order);
    }
}

void tst_FirestoreValues::libraryOrder() {
    // Sorting uses only the items passed in; the fakes and the address are there because the
    // constructor asks for them.
    LibraryStore store(std::make_shared<FakeFirestoreClient>(), std::make_shared<FakeIDTokenProvider>(),
                       QStringLiteral("app"), QUrl(QStringLiteral("https://share.example")));
    const auto prompt = [](const char* id, const char* title, qint64 order) {
        PromptItem p;
        p.id = QString::fromLatin1(id);
        p.title = QString::fromUtf8(title);
        p.order = order;
        return p;
    };
    // The ids count up in the order of the list, so the sorted ids show where each item came from.
    // Item 6 has order -1 and goes before the zeros, and item 3 with order 2 goes last.
    QList<PromptItem> items{prompt("1", "banana", 0), prompt("2", "Mail", 0), prompt("3", "ordered", 2),
                            prompt("4", "Apple", 0),  prompt("5", "mail", 0), prompt("6", "first", -1)};
    // Sorts the list in place. The sort has to be stable: 2 and 5 have the same order and the same
    // title apart from case, and an unstable sort could swap them.
    store.sortPrompts(items);
    QStringList ids;
    for (const auto& p : items) ids << p.id;
    // order first; then case-insensitive titles; "Mail" and "mail" keep the order they came in.
    QCOMPARE(ids, (QStringList{"6", "4", "1", "2", "5", "3"}));
}

void tst_FirestoreValues::publicShareURL_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // empty: invalidURL
    // One "public" segment and one parameter are added, whatever number of slashes the base ends
    // with.
    QTest::newRow("bare host") << "https://kestavine.app" << "promptId" << "https://kestavine.app/public?promptId=u_p_1";
    QTest::newRow("only slashes") << "https://kestavine.app///" << "promptId" << "https://kestavine.app/public?promptId=u_p_1";
    // Slashes around the path are trimmed, so //share// becomes /share before "public" is added.
    QTest::newRow("segment in slashes") << "https://kestavine.app//share//" << "categoryId"
                                        << "https://kestavine.app/share/public?categoryId=u_p_1";
    QTest::newRow("inner slashes kept") << "https://kestavine.app/a/b/" << "promptId" << "https://kestavine.app/a/b/public?promptId=u_p_1";
    // The new parameter replaces the old query instead of joining it. The fragment goes behind the
    // query, where URL syntax wants it.
    QTest::newRow("query dropped, port and fragment kept") << "http://127.0.0.1:8080/x?old=1#top" << "promptId"
                                                           << "http://127.0.0.1:8080/x/public?promptId=u_p_1#top";
    // A link to pass on needs http or https and a host. Each of these rows lacks one of them, and
    // the store refuses it rather than hand out a link that leads nowhere.
    QTest::newRow("relative") << "share/here" << "promptId" << QString();
    QTest::newRow("no host") << "https:///path" << "promptId" << QString();
    QTest::newRow("other scheme") << "ftp://kestavine.app" << "promptId" << QString();
    QTest::newRow("javascript") << "javascript:alert(1)" << "promptId" << QString();
}

void tst_FirestoreValues::publicShareURL() {
    QFETCH(QString, base);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    try {
        const QUrl url = LibraryStore::publicShareURL(QUrl(base), name, QStringLiteral("u_p_1"));
        // An unusable base that was accepted would fail here, because the expected text of its row
        // is empty.
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    } catch (const FirestoreRESTError& e) {
        QVERIFY2(expected.isEmpty(), "unexpected invalidURL");
        QCOMPARE(e.kind(), FirestoreRESTError::Kind::invalidURL);
    }
    // An id that carries query syntax stays one value.
    if (!expected.isEmpty()) {
        // Unescaped, the & would end the value after u_a+b and the # would begin the fragment; a +
        // is often read as a space in queries. So +, &, = and # become %2B, %26, %3D and %23.
        const QUrl url = LibraryStore::publicShareURL(QUrl(base), name, QStringLiteral("u_a+b&c=d#e_1"));
        QVERIFY(url.toString(QUrl::FullyEncoded).contains(name + QStringLiteral("=u_a%2Bb%26c%3Dd%23e_1")));
    }
}

void tst_FirestoreValues::shareDocumentIDUsesMilliseconds() {
    // The clock starts 123 ms after a full second and moves only when told to, which makes the
    // number in the id predictable.
    auto time = std::make_shared<VirtualTime>(QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC));
    LibraryStore store(std::make_shared<FakeFirestoreClient>(), std::make_shared<FakeIDTokenProvider>(),
                       QStringLiteral("app"), QUrl(QStringLiteral("https://share.example")), time, time);
    // The id is made of the user, the item and the milliseconds since 1970, joined by underscores.
    QCOMPARE(store.shareDocumentID(QStringLiteral("u1"), QStringLiteral("p1")), QStringLiteral("u1_p1_1767225600123"));
    // The store shares this clock object, so it sees the step. In whole seconds both ids would end
    // in 1767225600 and the second share would get the id of the first.
    time->advance(std::chrono::milliseconds(1));
    QCOMPARE(store.shareDocumentID(QStringLiteral("u1"), QStringLiteral("p1")), QStringLiteral("u1_p1_1767225600124"));
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file;
// without it the class would have no meta-object to link with.
QTEST_GUILESS_MAIN(tst_FirestoreValues)
#include "tst_FirestoreValues.moc"
