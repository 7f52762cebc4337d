/*
 * Checks the lists of recently used prompts and skills, from recording through the stored JSON and
 * back to loading. A test typically builds a store on fresh defaults and a virtual clock, records
 * items or plants raw JSON first, then looks at both the store and the stored bytes. Recording
 * moves an item to the front, shortens its text to a preview and cuts the list to twenty, whereas
 * loading sorts by date and leaves length and duplicates alone. Stored data must be set before the
 * store is constructed, because the tests expect to see it straight afterwards.
 */
#include "Services/Local/RecentUsageStore.h"
#include "Utilities/ReferenceDate.h"
#include "Utilities/VirtualTime.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {
// Callers declare the result before their store, so it is destroyed after the store that was given
// a reference to it.
std::unique_ptr<UserDefaults> freshDefaults() {
    return std::make_unique<UserDefaults>(TestSupport::freshDirectory() + QStringLiteral("/defaults.json"));
}

// The title is built from the id, so prompt("20") carries "Title 20", which the stored-form test
// looks for. The text is what ends up in the preview.
PromptItem prompt(const QString& id, const QString& text = QStringLiteral("body")) {
    return PromptItem{id, QStringLiteral("Title ") + id, text, QStringLiteral("c1"), 0, std::nullopt};
}

// Counts repeats of the unit, not UTF-16 units: 110 repeats of a two-unit letter make a string of
// size 220.
QString repeated(const QString& unit, int times) {
    QString s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}
} // namespace

class tst_RecentUsageStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void preview_data();
    void preview();
    void recordingPutsTheItemFirstOnce();
    void recordingKeepsTwentyAndStoresEachRecord();
    void skillsAreAListOfTheirOwn();
    void loading_data();
    void loading();
    void longStoredListIsCutAtTheNextRecording();
};

void tst_RecentUsageStore::preview_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString e = QStringLiteral("e\u0301");  // one character, two UTF-16 units
    // Three emoji of two UTF-16 units each, held together by two joiners: eight units that form
    // one visible character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QTest::newRow("short") << "Hello" << "Hello";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("110 characters") << repeated("a", 110) << repeated("a", 110);
    // The limit of 110 includes the dots: one character too many leaves 107 of them plus "...".
    QTest::newRow("111 characters") << repeated("a", 111) << repeated("a", 107) + "...";
    QTest::newRow("line feeds become spaces") << "one\ntwo\n\nthree" << "one two  three";
    // Unicode treats \r\n as a single character, yet only its line feed half is replaced.
    QTest::newRow("carriage returns stay") << "a\r\nb" << "a\r b";
    QTest::newRow("110 combined letters") << repeated(e, 110) << repeated(e, 110);
    QTest::newRow("111 combined letters") << repeated(e, 111) << repeated(e, 107) + "...";
    // Cutting by UTF-16 units would stop inside a family, so the preview has to count whole
    // characters.
    QTest::newRow("families count once") << repeated(family, 111) << repeated(family, 107) + "...";
    // 56 pairs make 112 characters, over the limit; the 107 that are kept are 53 pairs and one
    // more "a".
    QTest::newRow("line feeds count after replacing") << repeated("a\n", 56) << repeated("a ", 53) + "a...";
}

void tst_RecentUsageStore::preview() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RecentUsageStore::preview(text), expected);
}

void tst_RecentUsageStore::recordingPutsTheItemFirstOnce() {
    auto defaults = freshDefaults();
    auto time = std::make_shared<VirtualTime>();
    RecentUsageStore store(*defaults, time);
    QVERIFY(store.recentIDs().isEmpty());
    QVERIFY(store.recentSkillIDs().isEmpty());

    store.record(prompt("a"), QStringLiteral("Work"));
    time->advance(std::chrono::seconds(1));
    store.record(prompt("b"), std::nullopt);
    time->advance(std::chrono::seconds(1));
    // Recording a known id again replaces its whole record: the new text gives the preview, and
    // the earlier "Work" is not carried over.
    store.record(prompt("a", QStringLiteral("new\ntext")), std::nullopt);

    QCOMPARE(store.recentIDs(), (QStringList{"a", "b"}));
    const RecentPromptRecord first = store.recents().first();
    // The clock has not been advanced since the last recording, so now() is still the time the
    // record must carry.
    QCOMPARE(first.lastUsedAt, time->now());
    QCOMPARE(first.preview, QStringLiteral("new text"));
    QCOMPARE(first.categoryName, std::nullopt);
}

void tst_RecentUsageStore::recordingKeepsTwentyAndStoresEachRecord() {
    auto defaults = freshDefaults();
    auto time = std::make_shared<VirtualTime>();
    RecentUsageStore store(*defaults, time);
    // Ids 0 to 20 are one more than the list holds, so 0 drops out and the list runs from 20 down
    // to 1.
    for (int i = 0; i < 21; ++i) {
        // Only the newest record gets a category, so the stored array shows both the key being
        // present and, one place further, being absent.
        store.record(prompt(QString::number(i)), i == 20 ? std::optional<QString>(QStringLiteral("Work")) : std::nullopt);
        // The half seconds make some stored dates fractional, so rounding to whole seconds would
        // show up in the reload comparison.
        time->advance(std::chrono::milliseconds(1500));
    }
    QCOMPARE(store.recents().size(), 20);
    QCOMPARE(store.recentIDs().first(), QStringLiteral("20"));
    QCOMPARE(store.recentIDs().last(), QStringLiteral("1"));

    // The stored form: a JSON array in list order; dates in seconds since 2001; no null names.
    const auto data = defaults->dataValue(RecentUsageStore::promptsKey);
    // Stops the test before the optional is dereferenced if nothing was stored.
    QVERIFY(data);
    const QJsonArray array = QJsonDocument::fromJson(*data).array();
    QCOMPARE(array.size(), 20);
    const QJsonObject newest = array.first().toObject();
    QCOMPARE(newest.value("id").toString(), QStringLiteral("20"));
    QCOMPARE(newest.value("title").toString(), QStringLiteral("Title 20"));
    QCOMPARE(newest.value("categoryName").toString(), QStringLiteral("Work"));
    QCOMPARE(newest.value("preview").toString(), QStringLiteral("body"));
    // The loop advanced the clock after the last recording, so the expected date comes from the
    // record and not from now().
    QCOMPARE(newest.value("lastUsedAt").toDouble(), ReferenceDate::secondsSinceEpoch(store.recents().first().lastUsedAt));
    QVERIFY(!array.at(1).toObject().contains("categoryName"));

    // The first store still exists here, so the data must have been written while recording and
    // not on destruction.
    RecentUsageStore reloaded(*defaults, time);
    QCOMPARE(reloaded.recents(), store.recents());
}

void tst_RecentUsageStore::skillsAreAListOfTheirOwn() {
    auto defaults = freshDefaults();
    RecentUsageStore store(*defaults, std::make_shared<VirtualTime>());
    // The 200 characters in the third field are the source of the preview, which is cut in the
    // same way as for prompts.
    store.record(SkillItem{"s1", "Skill", repeated("x", 200), std::nullopt, 0, std::nullopt});
    store.record(prompt("p1"), std::nullopt);
    QCOMPARE(store.recentSkillIDs(), QStringList{"s1"});
    QCOMPARE(store.recentIDs(), QStringList{"p1"});
    QCOMPARE(store.recentSkills().first().preview, repeated("x", 107) + "...");
    const QJsonObject stored =
        QJsonDocument::fromJson(*defaults->dataValue(RecentUsageStore::skillsKey)).array().first().toObject();
    // QJsonObject returns its keys sorted, hence the alphabetical list; a skill record has no
    // categoryName.
    QCOMPARE(QStringList(stored.keys()), (QStringList{"id", "lastUsedAt", "preview", "title"}));
}

void tst_RecentUsageStore::loading_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");  // empty: nothing stored
    QTest::addColumn<QStringList>("expected");

    const QString prompts = RecentUsageStore::promptsKey;
    const QString skills = RecentUsageStore::skillsKey;
    // Builds a readable record without a categoryName, so rows that use it also show that the key
    // may be missing.
    auto rec = [](const char* id, double at) {
        return QByteArray(R"({"id":")") + id + R"(","title":"T","preview":"p","lastUsedAt":)" + QByteArray::number(at) + "}";
    };
    QTest::newRow("nothing stored") << prompts << QByteArray() << QStringList{};
    QTest::newRow("not JSON") << prompts << QByteArray("[{") << QStringList{};
    // The record itself is valid, but the top level has to be an array.
    QTest::newRow("an object, not a list") << prompts << rec("a", 1) << QStringList{};
    QTest::newRow("sorted newest first") << prompts << "[" + rec("old", 10) + "," + rec("new", 30) + "," + rec("mid", 20) + "]"
                                         << QStringList{"new", "mid", "old"};
    // The sort must be stable: z moves ahead, while x and y share a date and stay as stored.
    QTest::newRow("equal dates keep stored order")
        << prompts << "[" + rec("x", 5) + "," + rec("y", 5) + "," + rec("z", 9) + "]" << QStringList{"z", "x", "y"};
    // Between a and c, b lacks its title; after c come a bare number and a record whose date is a
    // string. Each is skipped without losing its neighbours.
    QTest::newRow("one unreadable record costs only itself")
        << prompts
        << "[" + rec("a", 3) + R"(,{"id":"b","preview":"p","lastUsedAt":2},)" + rec("c", 1) + R"(,42,{"id":"d","title":"T","preview":"p","lastUsedAt":"2"}])"
        << QStringList{"a", "c"};
    QTest::newRow("null category reads as none") << prompts
                                                 << QByteArray(R"([{"id":"n","title":"T","preview":"p","lastUsedAt":0,"categoryName":null,"extra":1}])")
                                                 << QStringList{"n"};
    // Null counts as no category, but a value of another type makes the whole record unreadable.
    QTest::newRow("mistyped category costs the record")
        << prompts << QByteArray(R"([{"id":"n","title":"T","preview":"p","lastUsedAt":0,"categoryName":5}])") << QStringList{};
    // Only recording keeps an id unique; loading takes the list as it is.
    QTest::newRow("duplicates are kept") << prompts << "[" + rec("a", 2) + "," + rec("a", 1) + "]" << QStringList{"a", "a"};
    QTest::newRow("skills sorted") << skills << "[" + rec("s1", 1) + "," + rec("s2", 2) + "]" << QStringList{"s2", "s1"};
    QTest::newRow("skills with an unreadable record") << skills << "[" + rec("s1", 1) + ",null]" << QStringList{"s1"};
}

void tst_RecentUsageStore::loading() {
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, expected);

    auto defaults = freshDefaults();
    if (!stored.isEmpty()) defaults->set(key, stored);
    RecentUsageStore store(*defaults, std::make_shared<VirtualTime>());
    const bool skills = key == RecentUsageStore::skillsKey;
    QCOMPARE(skills ? store.recentSkillIDs() : store.recentIDs(), expected);
    // The other list must stay empty, which shows that the two keys are not mixed up.
    QVERIFY((skills ? store.recentIDs() : store.recentSkillIDs()).isEmpty());
    // Loading writes nothing back.
    QCOMPARE(defaults->dataValue(key), stored.isEmpty() ? std::nullopt : std::optional<QByteArray>(stored));
}

void tst_RecentUsageStore::longStoredListIsCutAtTheNextRecording() {
    auto defaults = freshDefaults();
    QJsonArray array;
    // Dates fall as i grows, so id 0 is the newest and sorting on load keeps this order.
    for (int i = 0; i < 25; ++i)
        array.append(RecentPromptRecord{QString::number(i), "T", std::nullopt, "p", ReferenceDate::epoch().addSecs(100 - i)}.toJson());
    defaults->set(RecentUsageStore::promptsKey, QJsonDocument(array).toJson());

    auto time = std::make_shared<VirtualTime>();
    RecentUsageStore store(*defaults, time);
    // Loading does not apply the limit of twenty.
    QCOMPARE(store.recents().size(), 25);
    store.record(prompt("new"), std::nullopt);
    QCOMPARE(store.recents().size(), 20);
    QCOMPARE(store.recentIDs().first(), QStringLiteral("new"));
    // The new record takes one place and leaves nineteen for the old ones, ids 0 to 18.
    QCOMPARE(store.recentIDs().last(), QStringLiteral("18"));
}

QTEST_GUILESS_MAIN(tst_RecentUsageStore)
#include "tst_RecentUsageStore.moc"
