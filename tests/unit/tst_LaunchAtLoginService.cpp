/*
 * Checks launch at login on two levels. LaunchAtLoginService runs against FakeLoginItem, which
 * counts calls and can be told to fail, while XdgAutostartLoginItem writes and reads real .desktop
 * files in a fresh directory. The login item is the truth: correctPreference() brings the stored
 * preference in line with it and registers or unregisters nothing. The last test runs that
 * correction over a preference file that is damaged or locked, whose bytes must survive.
 */
#include "Services/Local/LaunchAtLoginService.h"
#include "Services/Local/PreferenceStore.h"
#include "System/linux/XdgAutostartLoginItem.h"
#include "support/FakeLoginItem.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_LaunchAtLoginService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setEnabledCallsThePlatformEveryTime();
    void failureIsThePlatformError();
    void preferenceFollowsTheLoginItem_data();
    void preferenceFollowsTheLoginItem();
    void execValueQuotesThePath_data();
    void execValueQuotesThePath();
    void switchedOffEntriesDoNotCount_data();
    void switchedOffEntriesDoNotCount();
    void correctionLosesNoPreferences_data();
    void correctionLosesNoPreferences();
};

// A call is not skipped because the state already matches: two setEnabled(true) give two
// registrations, so an entry that was removed outside the app comes back.
void tst_LaunchAtLoginService::setEnabledCallsThePlatformEveryTime() {
    auto item = std::make_shared<FakeLoginItem>();
    LaunchAtLoginService service(item);
    service.setEnabled(true);
    service.setEnabled(true);
    QCOMPARE(item->registerCalls, 2);
    QVERIFY(service.isEnabled());
    service.setEnabled(false);
    QCOMPARE(item->unregisterCalls, 1);
    QVERIFY(!service.isEnabled());
}

void tst_LaunchAtLoginService::failureIsThePlatformError() {
    auto item = std::make_shared<FakeLoginItem>();
    item->failure = QStringLiteral("Permission denied");
    LaunchAtLoginService service(item);
    try {
        service.setEnabled(true);
        // Reached only if nothing was thrown; QFAIL records the failure and returns from the test.
        QFAIL("no error thrown");
    } catch (const KestavineError& error) {
        QCOMPARE(error.errorDescription(), QStringLiteral("Permission denied"));
    }
    // A failed registration must not leave the service reporting itself as on.
    QVERIFY(!service.isEnabled());
}

void tst_LaunchAtLoginService::preferenceFollowsTheLoginItem_data() {
    QTest::addColumn<bool>("stored");  // the preference before start-up
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("written");  // whether the correction wrote the preference
    QTest::newRow("entry removed outside the app") << true << false << true;
    QTest::newRow("entry added outside the app") << false << true << true;
    QTest::newRow("both on") << true << true << false;
    QTest::newRow("both off") << false << false << false;
}

void tst_LaunchAtLoginService::preferenceFollowsTheLoginItem() {
    QFETCH(bool, stored);
    QFETCH(bool, registered);
    QFETCH(bool, written);
    UserDefaults defaults(TestSupport::freshDirectory() + QStringLiteral("/defaults.json"));
    if (stored) defaults.set(PreferenceStore::launchAtLoginEnabledKey, true);
    PreferenceStore preferences(defaults);
    auto item = std::make_shared<FakeLoginItem>();
    item->registered = registered;

    LaunchAtLoginService(item).correctPreference(preferences);
    QCOMPARE(preferences.launchAtLoginEnabled(), registered);
    // With stored false the key starts out absent, so its presence afterwards shows a write: an
    // entry added outside the app leaves a key, both off leaves none.
    QCOMPARE(defaults.boolValue(PreferenceStore::launchAtLoginEnabledKey).has_value(), stored || written);
    QCOMPARE(item->registerCalls + item->unregisterCalls, 0);
}

void tst_LaunchAtLoginService::execValueQuotesThePath_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/kestavine" << R"("/usr/bin/kestavine")";
    QTest::newRow("space") << "/opt/My Apps/kestavine" << R"("/opt/My Apps/kestavine")";
    QTest::newRow("quote") << R"(/opt/a"b/kestavine)" << R"("/opt/a\\"b/kestavine")";
    QTest::newRow("dollar and backtick") << "/opt/$HOME`id`/k" << R"("/opt/\\$HOME\\`id\\`/k")";
    QTest::newRow("backslash") << R"(/opt/a\b)" << R"("/opt/a\\\\b")";
    // Unescaped, %u would be read as a field code and replaced at launch, so the percent sign is
    // doubled.
    QTest::newRow("percent") << "/opt/100%u/k" << R"("/opt/100%%u/k")";
    // A real newline would end the Exec line, so it is written as a backslash and an n; the
    // semicolon stays as it is.
    QTest::newRow("semicolon and newline") << "/opt/a;b\nc" << R"("/opt/a;b\nc")";
}

void tst_LaunchAtLoginService::execValueQuotesThePath() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(XdgAutostartLoginItem::execValue(program), exec);
}

void tst_LaunchAtLoginService::switchedOffEntriesDoNotCount_data() {
    QTest::addColumn<QByteArray>("text");  // empty: no file
    QTest::addColumn<bool>("registered");
    QTest::newRow("no entry") << QByteArray() << false;
    QTest::newRow("our entry") << XdgAutostartLoginItem::entryText("/usr/bin/kestavine") << true;
    // In a desktop entry, Hidden=true means the same as if the file had been deleted.
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nExec=k\nHidden=true\n") << false;
    QTest::newRow("GNOME switch off")
        << QByteArray("[Desktop Entry]\nType=Application\nExec=k\nX-GNOME-Autostart-enabled=false\n") << false;
    // Keys count for the group they stand in, so Hidden under an action says nothing about the
    // entry itself.
    QTest::newRow("hidden in another group")
        << QByteArray("[Desktop Entry]\nType=Application\nExec=k\n[Desktop Action x]\nHidden=true\n") << true;
}

void tst_LaunchAtLoginService::switchedOffEntriesDoNotCount() {
    QFETCH(QByteArray, text);
    QFETCH(bool, registered);
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/autostart/com.kestavine.Kestavine.desktop");
    XdgAutostartLoginItem item(path, QStringLiteral("/usr/bin/kestavine"));
    if (!text.isEmpty()) {
        // The file written here is replaced at once by the row's text. The QFile closes at the end
        // of this block, which flushes the text before isRegistered() reads it.
        item.registerItem();  // makes the folder
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QCOMPARE(item.isRegistered(), registered);
}

void tst_LaunchAtLoginService::correctionLosesNoPreferences_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("locked");    // mode 000
    QTest::addColumn<bool>("keptAside"); // else left where it is
    // Cut off after a comma, so this is not valid JSON by itself. The second row appends the last
    // pair and the closing brace, so there the permissions alone stand in the way.
    const QByteArray prefs = R"({"preferredInsertionMethod": "copiedOnly", "hotkeyTipDismissed": true,)";
    QTest::newRow("a file that does not parse") << prefs << false << true;
    QTest::newRow("a file it may not read") << prefs + R"( "launchAtLoginEnabled": false})" << true << false;
}

void tst_LaunchAtLoginService::correctionLosesNoPreferences() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, locked);
    QFETCH(bool, keptAside);
    // At start-up, with an autostart entry that the preference does not know of.
    const QString dir = TestSupport::freshDirectory();
    const QString path = dir + QStringLiteral("/defaults.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(stored);
    file.close();
    if (locked) QVERIFY(file.setPermissions({}));
    auto item = std::make_shared<FakeLoginItem>();
    item->registered = true;
    {
        KESTAVINE_ENFORCE_PERMISSIONS(enforced);
        UserDefaults defaults(path);
        PreferenceStore preferences(defaults);
        LaunchAtLoginService(item).correctPreference(preferences);
        // The corrected value must hold for this run even where the file could not be read.
        QVERIFY(preferences.launchAtLoginEnabled());
    }
    // The locked row needs its mode back before the file can be opened below. In the other row
    // this call also needs a file at the path, so a new one must be there after the old one was
    // set aside.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QStringList aside = QDir(dir).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files);
    QCOMPARE(aside.size(), keptAside ? 1 : 0);
    QFile kept(keptAside ? dir + QLatin1Char('/') + aside.value(0) : path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), stored);
}

QTEST_GUILESS_MAIN(tst_LaunchAtLoginService)
#include "tst_LaunchAtLoginService.moc"
