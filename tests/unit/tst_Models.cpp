/*
 * Checks the value types of the prompt and skill models: equality and hashing, the names enums are
 * stored under, display titles, and the JSON form of the recent-use records. Tests with a matching
 * _data function run once per row, with QFETCH picking up that row's columns by name. They share
 * the fixed date kDate and the sample from prompt(), which returns a fresh copy on every call, so
 * a row can change one field without touching the others. Because the stored names and JSON keys
 * are spelled out here, renaming one in the models fails a test.
 */
#include "Models/InsertionFailureReason.h"
#include "Models/InsertionMethod.h"
#include "Models/InsertionRecovery.h"
#include "Models/PromptCategory.h"
#include "Models/RecentPromptRecord.h"
#include "Models/RecentSkillRecord.h"
#include "Models/RenderedPrompt.h"
#include "Models/SkillItem.h"
#include "Models/SyncState.h"
#include "Utilities/ReferenceDate.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

class tst_Models : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void promptEqualityAndHash_data();
    void promptEqualityAndHash();
    void renderedPromptIgnoresEntryOrder();
    void insertionMethodRawValues();
    void insertionMethodStoredForm_data();
    void insertionMethodStoredForm();
    void failureReasonRawValues();
    void recoveryActionTitle_data();
    void recoveryActionTitle();
    void syncStateTitle_data();
    void syncStateTitle();
    void syncStateEquality();
    void recentPromptRecordWritesOnlyPresentFields();
    void recentPromptRecordReads_data();
    void recentPromptRecordReads();
    void recentSkillRecordRoundTrips();
};

namespace {
// The 250 milliseconds matter: equality and the JSON round trip are expected to keep them, so a
// form cut to whole seconds would fail.
const QDateTime kDate = QDateTime(QDate(2024, 3, 5), QTime(9, 41, 7, 250), Qt::UTC);
PromptItem prompt() {
    return PromptItem{QStringLiteral("p1"), QStringLiteral("Title"), QStringLiteral("Text {{a}}"), QStringLiteral("c1"), 3,
                      kDate};
}
// Text that does not parse yields an empty object here, not an error, so a typo in a row that
// expects failure would still pass for the wrong reason.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }
} // namespace

void tst_Models::promptEqualityAndHash_data() {
    QTest::addColumn<PromptItem>("other");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << prompt() << true;
    // The same instant in another time zone is the same date.
    PromptItem p = prompt();
    // 09:41:07.250 UTC becomes 10:41:07.250 at +01:00. The clock fields differ but the instant
    // does not, so both equality and the hash have to work from the instant.
    p.createdAt = kDate.toOffsetFromUtc(3600);
    QTest::newRow("same instant, other offset") << p << true;
    p = prompt();
    // An absent date must differ from a present one. The rows from here on change one field each,
    // so a failing row names the field that equality leaves out.
    p.createdAt = std::nullopt;
    QTest::newRow("createdAt absent") << p << false;
    p = prompt();
    p.createdAt = kDate.addMSecs(1);
    QTest::newRow("createdAt a millisecond later") << p << false;
    p = prompt();
    p.order = 4;
    QTest::newRow("order") << p << false;
    p = prompt();
    p.title = QStringLiteral("title");
    QTest::newRow("title case") << p << false;
    p = prompt();
    p.categoryID = QStringLiteral("c2");
    QTest::newRow("category") << p << false;
}

void tst_Models::promptEqualityAndHash() {
    QFETCH(PromptItem, other);
    QFETCH(bool, equal);
    QCOMPARE(prompt() == other, equal);
    // Hashes are compared just for equal values, since unequal ones may collide. The same seed, 7,
    // has to go to both sides, because the seed is part of the result.
    if (equal) QCOMPARE(qHash(prompt(), 7), qHash(other, 7));
    // Skills and categories follow the same rules for their optional fields.
    SkillItem a{QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("f.md"), 1, kDate};
    SkillItem b = a;
    QCOMPARE(qHash(a), qHash(b));
    b.sourceFilename = std::nullopt;
    QVERIFY(!(a == b));
    PromptCategory c{QStringLiteral("c"), QStringLiteral("n"), std::nullopt, 0, std::nullopt};
    PromptCategory d = c;
    // Both colorHex and the last field are absent here, so this also covers hashing of empty
    // optionals.
    QCOMPARE(qHash(c), qHash(d));
    // A null QString placed in the optional still makes it hold a value, so c has no colour while
    // d has an empty one.
    d.colorHex = QString();
    QVERIFY(!(c == d)); // an empty colour is not an absent one
}

void tst_Models::renderedPromptIgnoresEntryOrder() {
    RenderedPrompt a{prompt(), QStringLiteral("x"), {}};
    RenderedPrompt b = a;
    // The two copies receive the same pairs in opposite order. Equality and hash must depend on
    // the contents alone, or equal prompts could land in different buckets of a hash table.
    a.variables.insert(QStringLiteral("a"), QStringLiteral("1"));
    a.variables.insert(QStringLiteral("b"), QStringLiteral("2"));
    b.variables.insert(QStringLiteral("b"), QStringLiteral("2"));
    b.variables.insert(QStringLiteral("a"), QStringLiteral("1"));
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    // The key set is still the same after this; one value goes from 1 to 3, which shows that
    // values count in the comparison and not just the names.
    b.variables[QStringLiteral("a")] = QStringLiteral("3");
    QVERIFY(!(a == b));
}

void tst_Models::insertionMethodRawValues() {
    const QList<InsertionMethod> all = allInsertionMethods();
    // The order is part of the check, not just the membership: moving an entry in
    // allInsertionMethods() fails here.
    QCOMPARE(all, (QList<InsertionMethod>{InsertionMethod::hybrid, InsertionMethod::accessibility,
                                          InsertionMethod::clipboardPaste, InsertionMethod::copiedOnly}));
    QStringList raws;
    for (InsertionMethod m : all) {
        raws << rawValue(m);
        // Each name must lead back to the method it came from, so two methods cannot share a name.
        QCOMPARE(insertionMethodFromRawValue(rawValue(m)), std::optional<InsertionMethod>(m));
    }
    QCOMPARE(raws, (QStringList{"hybrid", "accessibility", "clipboardPaste", "copiedOnly"}));
    // A set drops duplicates, so a size of 4 shows the methods are distinct under the hash and
    // equality that QSet uses.
    QCOMPARE(QSet<InsertionMethod>(all.begin(), all.end()).size(), 4);
    // Name lookup is case-sensitive: "hybrid" is known, "Hybrid" gives an empty optional.
    QVERIFY(!insertionMethodFromRawValue(QStringLiteral("Hybrid")));
}

void tst_Models::insertionMethodStoredForm_data() {
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<std::optional<InsertionMethod>>("method");
    QTest::newRow("copiedOnly") << QJsonValue(QStringLiteral("copiedOnly"))
                                << std::optional<InsertionMethod>(InsertionMethod::copiedOnly);
    QTest::newRow("clipboardPaste") << QJsonValue(QStringLiteral("clipboardPaste"))
                                    << std::optional<InsertionMethod>(InsertionMethod::clipboardPaste);
    // Unreadable input is expected to give an empty optional rather than a default method, which
    // leaves the choice of a fallback to the caller.
    QTest::newRow("unknown string") << QJsonValue(QStringLiteral("paste")) << std::optional<InsertionMethod>();
    // The trailing space is kept and makes the name unknown; the reader must not trim.
    QTest::newRow("with space") << QJsonValue(QStringLiteral("hybrid ")) << std::optional<InsertionMethod>();
    // A number is not taken as an index into the methods, even where an index 0 would exist.
    QTest::newRow("number") << QJsonValue(0) << std::optional<InsertionMethod>();
    QTest::newRow("null") << QJsonValue() << std::optional<InsertionMethod>();
}

void tst_Models::insertionMethodStoredForm() {
    QFETCH(QJsonValue, stored);
    QFETCH(std::optional<InsertionMethod>, method);
    QCOMPARE(insertionMethodFromJson(stored), method);
    // Writing is checked against the same stored value, so reading and writing stay inverse. Rows
    // without a method have nothing to write.
    if (method) QCOMPARE(toJson(*method), stored);
}

void tst_Models::failureReasonRawValues() {
    // The list follows the numeric order of the enumerators, from 0 to 7. The loop casts the index
    // to the enum, so inserting or moving an enumerator needs the same change here, or the names
    // shift against the values.
    const QStringList raws{"noFocusedTarget", "accessibilityUnavailable", "postEventUnavailable", "unsupportedTarget",
                           "secureField",     "appReactivationFailed",    "notConfigured",        "unknown"};
    for (int i = 0; i < raws.size(); ++i) {
        const auto reason = static_cast<InsertionFailureReason>(i);
        QCOMPARE(rawValue(reason), raws[i]);
        QCOMPARE(insertionFailureReasonFromRawValue(raws[i]), std::optional<InsertionFailureReason>(reason));
    }
    // There is no reason called "none"; an unknown name gives an empty optional and is not mapped
    // to the "unknown" reason.
    QVERIFY(!insertionFailureReasonFromRawValue(QStringLiteral("none")));
}

void tst_Models::recoveryActionTitle_data() {
    QTest::addColumn<bool>("withPrompt");
    QTest::addColumn<bool>("withSkill");
    QTest::addColumn<QString>("title");
    QTest::newRow("prompt") << true << false << "Copy Prompt Instead";
    QTest::newRow("skill") << false << true << "Copy Skill Instead";
    // With neither item set, the title falls back to the prompt wording.
    QTest::newRow("neither") << false << false << "Copy Prompt Instead";
    // A skill takes precedence when both items are present.
    QTest::newRow("both") << true << true << "Copy Skill Instead";
}

void tst_Models::recoveryActionTitle() {
    QFETCH(bool, withPrompt);
    QFETCH(bool, withSkill);
    QFETCH(QString, title);
    // The rendered prompt is filled in for every row, so the title can differ between rows just
    // through the two optionals, which start empty.
    InsertionRecovery r{RenderedPrompt{prompt(), QStringLiteral("x"), {}}, std::nullopt, std::nullopt};
    if (withPrompt) r.prompt = prompt();
    if (withSkill) r.skill = SkillItem{QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("x"), {}, 0, {}};
    QCOMPARE(r.actionTitle(), title);
}

void tst_Models::syncStateTitle_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<SyncState>("state");
    QTest::addColumn<QString>("title");
    // Without a time spec the date is in local time, so the expected 9:41 holds in whatever zone
    // the test runs. The 30 seconds must not show up in the title.
    const QDateTime at(QDate(2024, 1, 2), QTime(9, 41, 30));
    QTest::newRow("synced, en_US") << "en_US" << SyncState::synced(at) << "Updated 9:41 AM";
    // The locale changes the form of the time, 09:41 without AM, while the word "Updated" stays in
    // English.
    QTest::newRow("synced, de_DE") << "de_DE" << SyncState::synced(at) << "Updated 09:41";
    QTest::newRow("error") << "en_US" << SyncState::error(QStringLiteral("Offline.")) << "Offline.";
    // An empty message is shown as it is; no general error text takes its place.
    QTest::newRow("empty error") << "en_US" << SyncState::error(QString()) << "";
    QTest::newRow("idle") << "de_DE" << SyncState::idle() << "Idle";
    QTest::newRow("loading") << "en_US" << SyncState::loading() << "Syncing...";
}

void tst_Models::syncStateTitle() {
    QFETCH(QString, locale);
    QFETCH(SyncState, state);
    QFETCH(QString, title);
    // A default-constructed QLocale copies the current default, which is kept to be put back
    // below.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const QString actual = state.title();
    // The locale is restored before the comparison because QCOMPARE returns from the function on
    // failure, and the changed default would then leak into later tests.
    QLocale::setDefault(previous);
    QCOMPARE(actual, title);
}

void tst_Models::syncStateEquality() {
    QVERIFY(SyncState::synced(kDate) == SyncState::synced(kDate));
    QVERIFY(!(SyncState::synced(kDate) == SyncState::synced(kDate.addMSecs(1))));
    // A default-constructed state is idle.
    QVERIFY(SyncState::idle() == SyncState());
    QVERIFY(SyncState::loading() == SyncState::loading());
    QVERIFY(SyncState::error(QStringLiteral("a")) == SyncState::error(QStringLiteral("a")));
    QVERIFY(!(SyncState::error(QStringLiteral("a")) == SyncState::error(QStringLiteral("b"))));
    // One value of each kind. The error has an empty message, so it would be mistaken for idle if
    // equality looked at the payload and not the kind.
    const QList<SyncState> all{SyncState::synced(kDate), SyncState::error(QString()), SyncState::idle(),
                               SyncState::loading()};
    // All 16 pairs are compared, in both directions; just the 4 with i equal to j may be equal.
    for (int i = 0; i < all.size(); ++i)
        for (int j = 0; j < all.size(); ++j) QCOMPARE(all[i] == all[j], i == j);
}

void tst_Models::recentPromptRecordWritesOnlyPresentFields() {
    RecentPromptRecord r{QStringLiteral("p1"), QStringLiteral("T"), std::nullopt, QStringLiteral("pre"),
                         ReferenceDate::epoch().addMSecs(1500)};
    // With no category the key must be left out entirely, not written as null, hence the
    // comparison of the whole key set.
    QJsonObject o = r.toJson();
    const QStringList keys = o.keys();
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()), (QSet<QString>{"id", "title", "preview", "lastUsedAt"}));
    // Dates are stored as seconds since the reference date, with a fraction: 1500 ms becomes 1.5.
    QCOMPARE(o.value(QStringLiteral("lastUsedAt")).toDouble(), 1.5);
    r.categoryName = QStringLiteral("Work");
    o = r.toJson();
    QCOMPARE(o.value(QStringLiteral("categoryName")).toString(), QStringLiteral("Work"));
    QCOMPARE(RecentPromptRecord::fromJson(o), std::optional<RecentPromptRecord>(r));
}

void tst_Models::recentPromptRecordReads_data() {
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<std::optional<QString>>("categoryName");
    QTest::addColumn<QDateTime>("lastUsedAt");
    const auto epoch = ReferenceDate::epoch();
    QTest::newRow("no category") << json(R"({"id":"a","title":"t","preview":"p","lastUsedAt":0})") << true
                                 << std::optional<QString>() << epoch;
    // Null and a missing key both read as no category, although the writer just leaves the key
    // out.
    QTest::newRow("null category") << json(R"({"id":"a","title":"t","preview":"p","lastUsedAt":0,"categoryName":null})")
                                   << true << std::optional<QString>() << epoch;
    // An unknown key is ignored whatever its type. The negative time lies before the reference
    // date: -2.25 seconds is -2250 ms.
    QTest::newRow("unknown key") << json(R"({"id":"a","title":"t","preview":"p","lastUsedAt":-2.25,"x":[1]})") << true
                                 << std::optional<QString>() << epoch.addMSecs(-2250);
    // An empty string is a category that is present, unlike null. The optional must hold a value
    // for this row to pass.
    QTest::newRow("category") << json(R"({"id":"a","title":"t","preview":"p","lastUsedAt":1,"categoryName":""})")
                              << true << std::optional<QString>(QString()) << epoch.addSecs(1);
    // From here each row lacks a required field or has one of the wrong type, and the whole record
    // is refused. The last two columns are fillers, since the test returns before comparing them.
    QTest::newRow("missing id") << json(R"({"title":"t","preview":"p","lastUsedAt":0})") << false
                                << std::optional<QString>() << QDateTime();
    QTest::newRow("numeric title") << json(R"({"id":"a","title":1,"preview":"p","lastUsedAt":0})") << false
                                   << std::optional<QString>() << QDateTime();
    QTest::newRow("date as string") << json(R"({"id":"a","title":"t","preview":"p","lastUsedAt":"0"})") << false
                                    << std::optional<QString>() << QDateTime();
    QTest::newRow("missing preview") << json(R"({"id":"a","title":"t","lastUsedAt":0})") << false
                                     << std::optional<QString>() << QDateTime();
}

void tst_Models::recentPromptRecordReads() {
    QFETCH(QJsonObject, stored);
    QFETCH(bool, readable);
    QFETCH(std::optional<QString>, categoryName);
    QFETCH(QDateTime, lastUsedAt);
    const auto record = RecentPromptRecord::fromJson(stored);
    QCOMPARE(record.has_value(), readable);
    // Leaves before the record is dereferenced; for an unreadable row the check above is the
    // entire test.
    if (!record) return;
    QCOMPARE(record->categoryName, categoryName);
    QCOMPARE(record->lastUsedAt, lastUsedAt);
}

void tst_Models::recentSkillRecordRoundTrips() {
    const RecentSkillRecord r{QStringLiteral("s1"), QStringLiteral("Skill"), QStringLiteral("pre"), kDate};
    // Goes through real text, not just a JSON object, so the number form of the date must keep its
    // milliseconds when printed and parsed again.
    const QByteArray text = QJsonDocument(r.toJson()).toJson(QJsonDocument::Compact);
    QVERIFY(!text.contains("categoryName"));
    QCOMPARE(RecentSkillRecord::fromJson(QJsonDocument::fromJson(text).object()), std::optional<RecentSkillRecord>(r));
    QCOMPARE(qHash(r), qHash(*RecentSkillRecord::fromJson(r.toJson())));
    // The reader accepts any JSON value, so something other than an object has to be refused
    // rather than read as an object with no fields.
    QVERIFY(!RecentSkillRecord::fromJson(QJsonValue(QStringLiteral("s1"))));
}

QTEST_GUILESS_MAIN(tst_Models)
#include "tst_Models.moc"
