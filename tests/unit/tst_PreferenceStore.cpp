/*
 * Checks how preferences are loaded from a JSON-backed defaults file and written back through
 * property setters. A store reads its values when built and falls back to a default for each entry
 * that is missing or has the wrong type or content, without touching the file. Assigning a
 * property writes to the defaults and notifies observers, even if the value is the same. The tests
 * turn every preference into text with describe(), so one table can cover all types and also
 * confirm that the other preferences kept their defaults.
 */
#include "Services/Local/PreferenceStore.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Each call gets its own directory, so no test sees values left by another. The store works on a
// reference to this object, so the tests declare it first and it is destroyed last.
std::unique_ptr<UserDefaults> freshDefaults() {
    return std::make_unique<UserDefaults>(TestSupport::freshDirectory() + QStringLiteral("/defaults.json"));
}

// Every preference as text, keyed like the user defaults.
QString describe(const PreferenceStore& p, const QString& key) {
    // The key code is in decimal and the modifiers in hexadecimal, so {49, 262144} reads as
    // "49/40000".
    if (key == PreferenceStore::preferredShortcutKey)
        return QStringLiteral("%1/%2").arg(p.preferredShortcut().keyCode).arg(p.preferredShortcut().modifiers, 0, 16);
    if (key == PreferenceStore::launchAtLoginEnabledKey) return QVariant(p.launchAtLoginEnabled()).toString();
    if (key == PreferenceStore::showMenuBarIconKey) return QVariant(p.showMenuBarIcon()).toString();
    // An absent user becomes "none", which keeps it apart from an empty id.
    if (key == PreferenceStore::lastSignedInUserIDKey) return p.lastSignedInUserID().value_or(QStringLiteral("none"));
    if (key == PreferenceStore::onboardingCompletedKey) return QVariant(p.onboardingCompleted()).toString();
    if (key == PreferenceStore::preferredInsertionMethodKey) return rawValue(p.preferredInsertionMethod());
    if (key == PreferenceStore::hotkeyTipDismissedKey) return QVariant(p.hotkeyTipDismissed()).toString();
    return {};
}

// A new preference needs an entry here, a branch in describe() and a line in defaultsByKey. A key
// missing from both of those gives an empty string on each side, and the comparison would say
// nothing about it.
const QStringList allKeys = {PreferenceStore::preferredShortcutKey,   PreferenceStore::launchAtLoginEnabledKey,
                             PreferenceStore::showMenuBarIconKey,     PreferenceStore::lastSignedInUserIDKey,
                             PreferenceStore::onboardingCompletedKey, PreferenceStore::preferredInsertionMethodKey,
                             PreferenceStore::hotkeyTipDismissedKey};

// The expected defaults are written out as text rather than taken from the store, so changing a
// default in the code fails here.
const QHash<QString, QString> defaultsByKey = {
    {PreferenceStore::preferredShortcutKey, QStringLiteral("35/120000")},
    {PreferenceStore::launchAtLoginEnabledKey, QStringLiteral("false")},
    {PreferenceStore::showMenuBarIconKey, QStringLiteral("true")},
    {PreferenceStore::lastSignedInUserIDKey, QStringLiteral("none")},
    {PreferenceStore::onboardingCompletedKey, QStringLiteral("false")},
    {PreferenceStore::preferredInsertionMethodKey, QStringLiteral("hybrid")},
    {PreferenceStore::hotkeyTipDismissedKey, QStringLiteral("false")},
};
} // namespace

class tst_PreferenceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyStoreGivesDefaultsAndWritesNothing();
    void readsStoredValue_data();
    void readsStoredValue();
    void settersWriteStoredForms();
    void settingAnEqualValueStillWritesAndAnnounces();
    void valuesSurviveARestart();
    void sharedIsOneInstance();
};

void tst_PreferenceStore::emptyStoreGivesDefaultsAndWritesNothing() {
    auto defaults = freshDefaults();
    PreferenceStore store(*defaults);
    for (const QString& key : allKeys) QCOMPARE(describe(store, key), defaultsByKey.value(key));
    // Reading defaults must not create the file, so a store that was just opened leaves no trace
    // on disk.
    QVERIFY(!QFile::exists(defaults->filePath()));
}

void tst_PreferenceStore::readsStoredValue_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kind");  // bool, int, double, string, data
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    const QString shortcut = PreferenceStore::preferredShortcutKey;
    // 1835008 is 1c0000 in hexadecimal. Key code 0 is a valid key and must not be taken for a
    // missing value.
    QTest::newRow("shortcut as JSON data") << shortcut << "data" << R"({"keyCode":0,"modifiers":1835008})" << "0/1c0000";
    QTest::newRow("shortcut with unknown key") << shortcut << "data" << R"({"keyCode":49,"modifiers":262144,"x":1})"
                                               << "49/40000";
    // The same text as the first row, but stored as a string instead of data. The kind of the
    // entry decides, so it is refused even though its content would decode.
    QTest::newRow("shortcut as a string") << shortcut << "string" << R"({"keyCode":0,"modifiers":1835008})" << "35/120000";
    QTest::newRow("shortcut undecodable") << shortcut << "data" << R"({"keyCode":0,)" << "35/120000";
    // A shortcut is accepted or refused as a whole: the result is the full default 35/120000, not
    // key code 0 with the default modifiers.
    QTest::newRow("shortcut without modifiers") << shortcut << "data" << R"({"keyCode":0})" << "35/120000";
    QTest::newRow("shortcut negative key code") << shortcut << "data" << R"({"keyCode":-1,"modifiers":0})" << "35/120000";
    // Valid as a JSON value, but not an object with the two fields.
    QTest::newRow("shortcut a lone number") << shortcut << "data" << "5" << "35/120000";

    QTest::newRow("launch at login true") << PreferenceStore::launchAtLoginEnabledKey << "bool" << "true" << "true";
    // Values are not converted between types: the text "true", and the integer 1 below, leave the
    // default false.
    QTest::newRow("launch at login as string") << PreferenceStore::launchAtLoginEnabledKey << "string" << "true" << "false";
    QTest::newRow("launch at login as integer") << PreferenceStore::launchAtLoginEnabledKey << "int" << "1" << "false";
    QTest::newRow("menu bar icon false") << PreferenceStore::showMenuBarIconKey << "bool" << "false" << "false";
    // The default here is true, so the stored text says "false"; had it been converted, the result
    // would differ from the default and show.
    QTest::newRow("menu bar icon as string") << PreferenceStore::showMenuBarIconKey << "string" << "false" << "true";
    QTest::newRow("onboarding true") << PreferenceStore::onboardingCompletedKey << "bool" << "true" << "true";
    // 1.5 would count as true if numbers were converted to bool.
    QTest::newRow("onboarding as double") << PreferenceStore::onboardingCompletedKey << "double" << "1.5" << "false";
    QTest::newRow("tip dismissed true") << PreferenceStore::hotkeyTipDismissedKey << "bool" << "true" << "true";
    QTest::newRow("tip dismissed as data") << PreferenceStore::hotkeyTipDismissedKey << "data" << "true" << "false";

    QTest::newRow("user id") << PreferenceStore::lastSignedInUserIDKey << "string" << "uid-1" << "uid-1";
    // Raw bytes are not read as text, even when they hold a usable id.
    QTest::newRow("user id as data") << PreferenceStore::lastSignedInUserIDKey << "data" << "uid-1" << "none";
    QTest::newRow("user id as bool") << PreferenceStore::lastSignedInUserIDKey << "bool" << "true" << "none";

    const QString method = PreferenceStore::preferredInsertionMethodKey;
    // A method is stored as data holding a JSON string, quotes included, so the quotes are part of
    // the stored bytes.
    QTest::newRow("method copiedOnly") << method << "data" << R"("copiedOnly")" << "copiedOnly";
    QTest::newRow("method clipboardPaste") << method << "data" << R"("clipboardPaste")" << "clipboardPaste";
    QTest::newRow("method unknown name") << method << "data" << R"("teleport")" << "hybrid";
    // The bare word is not valid JSON, so the method falls back although the name is right.
    QTest::newRow("method without quotes") << method << "data" << "copiedOnly" << "hybrid";
    QTest::newRow("method in an array") << method << "data" << R"(["copiedOnly"])" << "hybrid";
    // Put inside brackets, these bytes would parse as an array of two methods. A decoder that
    // wraps the text to parse it must not simply take the first one.
    QTest::newRow("method two values") << method << "data" << R"("copiedOnly","accessibility")" << "hybrid";
    // Here the text itself closes a bracket and opens another, so wrapped bytes would look like
    // one complete array with more after it. Trailing content has to make the value unreadable.
    QTest::newRow("method bracket smuggling") << method << "data" << R"("copiedOnly"],["x")" << "hybrid";
    QTest::newRow("method as a string") << method << "string" << R"("copiedOnly")" << "hybrid";
    QTest::newRow("method wrong case") << method << "data" << R"("CopiedOnly")" << "hybrid";
}

void tst_PreferenceStore::readsStoredValue() {
    QFETCH(QString, key);
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    auto defaults = freshDefaults();
    // The kind picks the overload of set() and with it the stored type: the same text "true" can
    // go in as a bool, a string or bytes. A kind not named in this chain is stored as data.
    if (kind == QLatin1String("bool")) defaults->set(key, stored == QLatin1String("true"));
    else if (kind == QLatin1String("int")) defaults->set(key, stored.toLongLong());
    else if (kind == QLatin1String("double")) defaults->set(key, stored.toDouble());
    else if (kind == QLatin1String("string")) defaults->set(key, stored);
    else defaults->set(key, stored.toUtf8());
    // Taken before the store is built, because loading is what might change the entry.
    const auto before = defaults->value(key);

    PreferenceStore store(*defaults);
    QCOMPARE(describe(store, key), expected);
    // One bad or changed entry must not affect how the others load, so the remaining six still
    // show their defaults.
    for (const QString& other : allKeys) {
        if (other != key) QCOMPARE(describe(store, other), defaultsByKey.value(other));
    }
    // Loading leaves the stored entry as it was, readable or not.
    QCOMPARE(defaults->value(key), before);
}

void tst_PreferenceStore::settersWriteStoredForms() {
    auto defaults = freshDefaults();
    PreferenceStore store(*defaults);

    // Control and option together are c0000, the 786432 expected below.
    store.preferredShortcut = KeyboardShortcut{0, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag};
    const auto shortcutData = defaults->dataValue(PreferenceStore::preferredShortcutKey);
    QVERIFY(shortcutData);
    // The bytes are parsed before comparing, so the order of the keys and the spacing in the
    // stored text do not matter.
    QCOMPARE(QJsonDocument::fromJson(*shortcutData).object(),
             (QJsonObject{{QStringLiteral("keyCode"), 0}, {QStringLiteral("modifiers"), 786432}}));

    store.preferredInsertionMethod = InsertionMethod::copiedOnly;
    QCOMPARE(defaults->dataValue(PreferenceStore::preferredInsertionMethodKey), std::optional<QByteArray>("\"copiedOnly\""));
    // Six letters of "hybrid" plus two quotes: the encoder adds no newline or brackets.
    QCOMPARE(PreferenceStore::encodeInsertionMethod(InsertionMethod::hybrid).size(), 8);

    // All four flags are set to the opposite of their defaults, so a setter that wrote nothing or
    // wrote the default would be caught.
    store.launchAtLoginEnabled = true;
    store.showMenuBarIcon = false;
    store.onboardingCompleted = true;
    store.hotkeyTipDismissed = true;
    QCOMPARE(defaults->boolValue(PreferenceStore::launchAtLoginEnabledKey), std::optional<bool>(true));
    QCOMPARE(defaults->boolValue(PreferenceStore::showMenuBarIconKey), std::optional<bool>(false));
    QCOMPARE(defaults->boolValue(PreferenceStore::onboardingCompletedKey), std::optional<bool>(true));
    QCOMPARE(defaults->boolValue(PreferenceStore::hotkeyTipDismissedKey), std::optional<bool>(true));

    store.lastSignedInUserID = QStringLiteral("uid-7");
    QCOMPARE(defaults->stringValue(PreferenceStore::lastSignedInUserIDKey), std::optional<QString>(QStringLiteral("uid-7")));
    // Clearing the user removes the entry instead of storing a null or an empty string, so a later
    // load finds nothing and gives no user.
    store.lastSignedInUserID = std::nullopt;
    QVERIFY(!defaults->contains(PreferenceStore::lastSignedInUserIDKey));
}

void tst_PreferenceStore::settingAnEqualValueStillWritesAndAnnounces() {
    auto defaults = freshDefaults();
    PreferenceStore store(*defaults);
    // Created before the subscription, so the count of 1 below also shows that subscribing does
    // not announce a change.
    QSignalSpy willChange(&store, &ObservableObject::objectWillChange);
    QList<bool> delivered;
    auto sub = store.showMenuBarIcon.subscribe([&](const bool& v) { delivered.append(v); });

    store.showMenuBarIcon = true;  // already the default
    QCOMPARE(willChange.count(), 1);
    // The first true is the current value, delivered on subscribing; the second comes from the
    // assignment of an equal value.
    QCOMPARE(delivered, (QList<bool>{true, true}));
    // The default is now stored explicitly, although the value in memory did not change.
    QCOMPARE(defaults->boolValue(PreferenceStore::showMenuBarIconKey), std::optional<bool>(true));

    // An unreadable stored value stays until the property is set, then takes the stored form.
    defaults->set(PreferenceStore::preferredInsertionMethodKey, QByteArray("\"teleport\""));
    // A second store on the same defaults, since entries are read on construction and the first
    // store was built before the bad value was put in.
    PreferenceStore reloaded(*defaults);
    QCOMPARE(reloaded.preferredInsertionMethod(), InsertionMethod::hybrid);
    // The property already holds hybrid as its fallback. If equal values were skipped, the
    // unreadable "teleport" would stay in the defaults.
    reloaded.preferredInsertionMethod = InsertionMethod::hybrid;
    QCOMPARE(defaults->dataValue(PreferenceStore::preferredInsertionMethodKey), std::optional<QByteArray>("\"hybrid\""));
}

void tst_PreferenceStore::valuesSurviveARestart() {
    // Both halves of the test use this path, so it is made once; freshDefaults() would give each
    // half its own directory.
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/defaults.json");
    {
        // The inner scope ends the life of the first store and its defaults, so the second pair
        // can get the values just from the file.
        UserDefaults defaults(path);
        PreferenceStore store(defaults);
        store.preferredShortcut = KeyboardShortcut{122, KeyboardShortcut::commandFlag};
        store.preferredInsertionMethod = InsertionMethod::accessibility;
        store.lastSignedInUserID = QStringLiteral("u");
        store.showMenuBarIcon = false;
    }
    UserDefaults defaults(path);
    PreferenceStore store(defaults);
    // All four values differ from their defaults, so a value lost on the way would not pass as a
    // restored one.
    QCOMPARE(store.preferredShortcut(), (KeyboardShortcut{122, KeyboardShortcut::commandFlag}));
    QCOMPARE(store.preferredInsertionMethod(), InsertionMethod::accessibility);
    QCOMPARE(store.lastSignedInUserID(), std::optional<QString>(QStringLiteral("u")));
    QCOMPARE(store.showMenuBarIcon(), false);
}

void tst_PreferenceStore::sharedIsOneInstance() {
    // Set before the first use of shared() in this program, so that the shared store starts from
    // an empty file in a test directory and the default shortcut can be expected below.
    UserDefaults::setStandardPath(TestSupport::freshDirectory() + QStringLiteral("/standard.json"));
    // Comparing addresses shows that both calls return the same object, not two stores with equal
    // contents.
    QCOMPARE(&PreferenceStore::shared(), &PreferenceStore::shared());
    QCOMPARE(PreferenceStore::shared().preferredShortcut(), KeyboardShortcut::defaultShortcut());
}

QTEST_GUILESS_MAIN(tst_PreferenceStore)
#include "tst_PreferenceStore.moc"
