/*
 * Checks the exact keys and JSON shapes that the preference, recent-list and session code puts
 * into storage, and that such content can be loaded. The write tests act through the stores or the
 * service, then read the defaults file or the fake secure store directly and compare it with
 * literal JSON. The read tests go the other way: they put literal text in place first, build the
 * object on top of it and ask for the values. Times come from a VirtualTime started at one fixed
 * moment, so the expected numbers can be exact.
 */
#include "Services/Account/AuthService.h"
#include "Services/Account/StoredAuthSession.h"
#include "Services/Local/PreferenceStore.h"
#include "Services/Local/RecentUsageStore.h"
#include "Services/Local/UserDefaults.h"
#include "Utilities/VirtualTime.h"
#include "support/FakeSecureStore.h"
#include "support/FakeWebAuthentication.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

// What earlier releases left on users' disks and in their keyring, written out as the literal
// text it is. A rename in the code that would lose every user's settings, recent lists or
// sign-in fails here, whatever the code's own constants say.
namespace {
// 700,000,000 seconds after 2001-01-01: dates are stored as seconds since that day.
const QDateTime storedMoment = QDateTime::fromSecsSinceEpoch(1'678'307'200, Qt::UTC);

// Wraps the text in an array before parsing, so a bare value such as "clipboardPaste" goes through
// the same path as an object or a list. Comparing parsed values also keeps key order and spacing
// out of the tests.
QJsonValue parsed(const QByteArray& json) {
    return QJsonDocument::fromJson("[" + json + "]").array().first();
}

// A value kept as bytes in the defaults file: {"$data": base64}.
QJsonValue storedData(const QByteArray& bytes) {
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    return QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(bytes.toBase64())}};
}

// A file that cannot be opened gives an empty object, so the key comparison that follows in a test
// fails instead of passing unnoticed.
QJsonObject fileObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The JSON inside a data value of the defaults file.
QJsonValue dataJson(const QJsonValue& stored) {
    // A missing key falls through each step: no object, an empty string, no bytes, and at last an
    // undefined value from parsed(), which does not equal the JSON a test expects.
    const QByteArray bytes = QByteArray::fromBase64(stored.toObject().value(QStringLiteral("$data")).toString().toLatin1());
    return parsed(bytes);
}

// The QFile closes when the helper returns, so the text is on disk before a test builds its
// UserDefaults on the same path.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

// Writing and reading are tested apart on purpose: a key renamed on both sides would survive a
// round trip, but not a comparison with literal text.
class tst_StoredFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsFileName();
    void preferenceIsWrittenUnderItsKey_data();
    void preferenceIsWrittenUnderItsKey();
    void preferencesOfAnEarlierReleaseAreRead();
    void recentListsAreWrittenUnderTheirKeys();
    void recentListsOfAnEarlierReleaseAreRead();
    void sessionIsKeptUnderItsKeyInItsShape();
    void sessionOfAnEarlierReleaseIsRead();
};

void tst_StoredFormats::defaultsFileName() {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // The guard also runs when QCOMPARE leaves the function early, so the changed variable does
    // not leak into the tests that follow.
    auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", saved); });
    qputenv("XDG_CONFIG_HOME", "/home/ada/.config");
    QCOMPARE(UserDefaults::defaultPath(), QStringLiteral("/home/ada/.config/kestavine/defaults.json"));
}

// Qt Test runs this before the test of the same name and calls that test once per row. Each row
// gives a key and the value expected under it in the file.
void tst_StoredFormats::preferenceIsWrittenUnderItsKey_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    // The shortcut is kept as encoded JSON, not as a plain value. The number 786432 pins the
    // stored value of controlFlag | optionFlag, so changing either flag constant breaks this row.
    QTest::newRow("shortcut") << "preferredShortcut" << storedData(R"({"keyCode":40,"modifiers":786432})");
    QTest::newRow("launch at login") << "launchAtLoginEnabled" << QJsonValue(true);
    QTest::newRow("tray icon") << "showMenuBarIcon" << QJsonValue(false);
    QTest::newRow("last user") << "lastSignedInUserID" << QJsonValue(QStringLiteral("uid-7"));
    QTest::newRow("onboarding") << "onboardingCompleted" << QJsonValue(true);
    QTest::newRow("insertion method") << "preferredInsertionMethod" << storedData(R"("clipboardPaste")");
    QTest::newRow("hot-key tip") << "hotkeyTipDismissed" << QJsonValue(true);
}

void tst_StoredFormats::preferenceIsWrittenUnderItsKey() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/defaults.json");
    UserDefaults defaults(path);
    PreferenceStore preferences(defaults);
    // Each row sets just the preference its key names. A new row needs a branch here too, or
    // nothing is assigned and the key check below has nothing to find.
    if (key == u"preferredShortcut")
        preferences.preferredShortcut = KeyboardShortcut{40, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag};
    else if (key == u"launchAtLoginEnabled") preferences.launchAtLoginEnabled = true;
    else if (key == u"showMenuBarIcon") preferences.showMenuBarIcon = false;
    else if (key == u"lastSignedInUserID") preferences.lastSignedInUserID = QStringLiteral("uid-7");
    else if (key == u"onboardingCompleted") preferences.onboardingCompleted = true;
    else if (key == u"preferredInsertionMethod") preferences.preferredInsertionMethod = InsertionMethod::clipboardPaste;
    else if (key == u"hotkeyTipDismissed") preferences.hotkeyTipDismissed = true;

    // The file is read while the stores are still alive and without running an event loop, so an
    // assignment has to reach the disk at once.
    const QJsonObject file = fileObject(path);
    // The whole key list is compared, so writing one preference must not also write default values
    // for the others.
    QCOMPARE(file.keys(), QStringList{key});
    // Encoded values are compared after decoding, since the same JSON with its keys in another
    // order would give different base64. Plain booleans and strings are compared as they are.
    if (stored.isObject()) QCOMPARE(dataJson(file.value(key)), dataJson(stored));
    else QCOMPARE(file.value(key), stored);
}

// Loads all the preferences from one file. The insertion method is "accessibility" here and
// "clipboardPaste" in the write test, so both stored spellings are pinned.
void tst_StoredFormats::preferencesOfAnEarlierReleaseAreRead() {
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/defaults.json");
    const QJsonObject file{
        {QStringLiteral("preferredShortcut"), storedData(R"({"keyCode":40,"modifiers":786432})")},
        {QStringLiteral("launchAtLoginEnabled"), true},
        {QStringLiteral("showMenuBarIcon"), false},
        {QStringLiteral("lastSignedInUserID"), QStringLiteral("uid-7")},
        {QStringLiteral("onboardingCompleted"), true},
        {QStringLiteral("preferredInsertionMethod"), storedData(R"("accessibility")")},
        {QStringLiteral("hotkeyTipDismissed"), true},
    };
    // The file has to exist before UserDefaults is built on its path.
    writeFile(path, QJsonDocument(file).toJson());
    UserDefaults defaults(path);
    PreferenceStore preferences(defaults);
    QCOMPARE(preferences.preferredShortcut(),
             (KeyboardShortcut{40, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag}));
    QCOMPARE(preferences.launchAtLoginEnabled(), true);
    QCOMPARE(preferences.showMenuBarIcon(), false);
    QCOMPARE(preferences.lastSignedInUserID(), std::optional<QString>("uid-7"));
    QCOMPARE(preferences.onboardingCompleted(), true);
    QCOMPARE(preferences.preferredInsertionMethod(), InsertionMethod::accessibility);
    QCOMPARE(preferences.hotkeyTipDismissed(), true);
}

void tst_StoredFormats::recentListsAreWrittenUnderTheirKeys() {
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/defaults.json");
    UserDefaults defaults(path);
    // The clock starts at storedMoment, which is why both records below must carry lastUsedAt
    // 700000000.
    RecentUsageStore recents(defaults, std::make_shared<VirtualTime>(storedMoment));
    // The stored categoryName comes from the second argument, "Work"; the category id "c1" must
    // not appear in the record.
    recents.record(PromptItem{QStringLiteral("p1"), QStringLiteral("Review"), QStringLiteral("Check {{file}}"),
                              QStringLiteral("c1"), 0, std::nullopt},
                   QStringLiteral("Work"));
    recents.record(SkillItem{QStringLiteral("s1"), QStringLiteral("Tone"), QStringLiteral("Be brief."), std::nullopt, 0,
                             std::nullopt});

    const QJsonObject file = fileObject(path);
    // QJsonObject returns its keys sorted, so this list does not depend on which record was made
    // first.
    QCOMPARE(file.keys(), (QStringList{"recentPromptRecords", "recentSkillRecords"}));
    QCOMPARE(dataJson(file.value(QStringLiteral("recentPromptRecords"))),
             parsed(R"([{"id":"p1","title":"Review","categoryName":"Work","preview":"Check {{file}}","lastUsedAt":700000000}])"));
    // A skill has no category, and the exact comparison means that its record must leave the
    // categoryName key out.
    QCOMPARE(dataJson(file.value(QStringLiteral("recentSkillRecords"))),
             parsed(R"([{"id":"s1","title":"Tone","preview":"Be brief.","lastUsedAt":700000000}])"));
}

void tst_StoredFormats::recentListsOfAnEarlierReleaseAreRead() {
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/defaults.json");
    // The p2 record has no categoryName, so a list must load even when that optional key is
    // absent. It is also one second newer than p1 and stands first.
    const QJsonObject file{
        {QStringLiteral("recentPromptRecords"),
         storedData(R"([{"id":"p2","title":"B","preview":"b","lastUsedAt":700000001},)"
                    R"({"id":"p1","title":"A","categoryName":"Work","preview":"a","lastUsedAt":700000000}])")},
        {QStringLiteral("recentSkillRecords"), storedData(R"([{"id":"s1","title":"S","preview":"s","lastUsedAt":700000000}])")},
    };
    writeFile(path, QJsonDocument(file).toJson());
    UserDefaults defaults(path);
    RecentUsageStore recents(defaults, std::make_shared<VirtualTime>(storedMoment));
    QCOMPARE(recents.recentIDs(), (QStringList{"p2", "p1"}));
    QCOMPARE(recents.recentSkillIDs(), QStringList{"s1"});
    // Index 1 is p1, the record that has a category and the time 700000000.
    QCOMPARE(recents.recents()[1].categoryName, std::optional<QString>("Work"));
    QCOMPARE(recents.recents()[1].lastUsedAt, storedMoment);
}

void tst_StoredFormats::sessionIsKeptUnderItsKeyInItsShape() {
    auto store = std::make_shared<FakeSecureStore>();
    UserDefaults defaults(TestSupport::freshDirectory() + QStringLiteral("/defaults.json"));
    AuthService service(AuthService::Configuration{},
                        AuthService::Dependencies{store, &defaults, std::make_shared<FakeWebAuthenticationFactory>(),
                                                  std::make_shared<VirtualTime>(storedMoment)});
    StoredAuthSession session;
    session.uid = QStringLiteral("u1");
    session.email = QStringLiteral("ada@example.com");
    session.displayName = QStringLiteral("Ada");
    session.photoURLString = QStringLiteral("https://example.com/a.png");
    session.firebaseIDToken = QStringLiteral("id-token");
    session.refreshToken = QStringLiteral("refresh-token");
    session.expiresAt = storedMoment;
    // persist() is a coroutine, so the test waits for it to finish before looking into the store.
    QCoro::waitFor(service.persist(session));

    // The session must be one entry holding plain JSON, without the $data wrapping used in the
    // defaults file.
    QCOMPARE(store->items.keys(), QStringList{"kestavine.oauthSession"});
    QCOMPARE(parsed(store->items.value(QStringLiteral("kestavine.oauthSession"))),
             parsed(R"({"uid":"u1","email":"ada@example.com","displayName":"Ada",)"
                    R"("photoURLString":"https://example.com/a.png","firebaseIDToken":"id-token",)"
                    R"("refreshToken":"refresh-token","expiresAt":700000000})"));
}

void tst_StoredFormats::sessionOfAnEarlierReleaseIsRead() {
    auto store = std::make_shared<FakeSecureStore>();
    // displayName and photoURLString are left out, so a session without these optional fields must
    // still load. The entry is placed before the service is asked for it.
    store->items.insert(QStringLiteral("kestavine.oauthSession"),
                        R"({"uid":"u1","email":"ada@example.com","firebaseIDToken":"id-token",)"
                        R"("refreshToken":"refresh-token","expiresAt":700000000})");
    UserDefaults defaults(TestSupport::freshDirectory() + QStringLiteral("/defaults.json"));
    AuthService service(AuthService::Configuration{},
                        AuthService::Dependencies{store, &defaults, std::make_shared<FakeWebAuthenticationFactory>(),
                                                  std::make_shared<VirtualTime>(storedMoment)});
    const auto session = QCoro::waitFor(service.loadStoredSession());
    // Checked first because the lines below dereference the session.
    QVERIFY(session);
    QCOMPARE(session->uid, QStringLiteral("u1"));
    QCOMPARE(session->email, std::optional<QString>("ada@example.com"));
    QCOMPARE(session->refreshToken, QStringLiteral("refresh-token"));
    // The expiry equals the clock's starting time, and the session must still come back with its
    // stored expiry and refresh token unchanged.
    QCOMPARE(session->expiresAt, storedMoment);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_StoredFormats)
#include "tst_StoredFormats.moc"
