// The defaults file as other programs and mishaps leave it: values of other types, a file that
// does not parse, and files or directories the user may not read or write.
#include "Services/Local/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

namespace {
// The marker keeps a file that cannot be opened apart from an empty one when contents are
// compared.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The file is closed when f goes out of scope, so the bytes are written out before a test opens
// the path again. A failing QVERIFY returns from this helper only; the test is marked failed but
// its body runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty object when the file is unreadable, does not parse or holds an array.
QJsonObject readObject(const QString& path) { return QJsonDocument::fromJson(readFile(path)).object(); }

// The mask drops the file type bits and keeps the permission, set-id and sticky bits. A failed
// stat gives all ones, which no masked mode can equal.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

void setMode(const QString& path, mode_t mode) { QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// The files kept aside beside the defaults file.
QStringList keptAside(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files | QDir::Hidden);
}
} // namespace

class tst_UserDefaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesOfOtherTypesAreWrittenBackUnchanged();
    void aFileThatDoesNotParseIsKeptAside_data();
    void aFileThatDoesNotParseIsKeptAside();
    void whatItMayNotReadOrWriteIsLeftAlone_data();
    void whatItMayNotReadOrWriteIsLeftAlone();
    void modesAreKeptAndANewDirectoryIsPrivate();
};

// Stores values the typed getters cannot return and checks that a write of some other key carries
// them through.
void tst_UserDefaults::valuesOfOtherTypesAreWrittenBackUnchanged() {
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/defaults.json");
    // The number under "big" is 2^53 + 1, which a double cannot hold: a store passing it through
    // one would write back 9007199254740992.
    const QByteArray stored = R"({"windows": [1, {"w": 2.5}], "layout": {"x": null}, "nothing": null,
        "blob": {"$data": "not base64!"}, "flag": true, "big": 9007199254740993})";
    writeFile(path, stored);
    UserDefaults defaults(path);
    QCOMPARE(defaults.boolValue(QStringLiteral("flag")), std::optional<bool>(true));
    // A value of an unsupported type reads as absent, the same as a key that is not there.
    QVERIFY(!defaults.value(QStringLiteral("windows")));
    QVERIFY(!defaults.dataValue(QStringLiteral("blob")));

    defaults.set(QStringLiteral("new"), QStringLiteral("v"));
    QVERIFY(defaults.lastWriteSucceeded());
    QJsonObject expected = QJsonDocument::fromJson(stored).object();
    expected.insert(QStringLiteral("new"), QStringLiteral("v"));
    // Parsed objects are compared, not bytes, so key order and spacing in the rewritten file are
    // free to change.
    QCOMPARE(readObject(path), expected);
    QCOMPARE(readObject(path).value(QStringLiteral("big")).toInteger(), Q_INT64_C(9007199254740993));

    // Setting or removing such a key is an ordinary change of it.
    defaults.set(QStringLiteral("windows"), true);
    defaults.remove(QStringLiteral("layout"));
    expected.insert(QStringLiteral("windows"), true);
    expected.remove(QStringLiteral("layout"));
    QCOMPARE(readObject(path), expected);
    // A second instance has only the file to go by, so this shows the new value reached the disk.
    QCOMPARE(UserDefaults(path).boolValue(QStringLiteral("windows")), std::optional<bool>(true));
}

void tst_UserDefaults::aFileThatDoesNotParseIsKeptAside_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("cut short") << QByteArray(R"({"launchAtLoginEnabled": true, "preferredInsertionMethod": "copie)");
    QTest::newRow("hand-edited with a trailing comma") << QByteArray("{\"onboardingCompleted\": true,}\n");
    QTest::newRow("not an object") << QByteArray(R"(["launchAtLoginEnabled"])");
    // The length is given because the first byte is zero; without it the constructor would stop
    // there and the row would hold an empty array.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
}

// Walks through the life of a damaged file: loading leaves it as it is, the first write moves its
// content to a dated name and starts a new file, and later writes add no further copies.
void tst_UserDefaults::aFileThatDoesNotParseIsKeptAside() {
    QFETCH(QByteArray, stored);
    const QString dir = TestSupport::freshDirectory();
    const QString path = dir + QStringLiteral("/defaults.json");
    writeFile(path, stored);
    UserDefaults defaults(path);
    QVERIFY(!defaults.value(QStringLiteral("launchAtLoginEnabled")));
    QCOMPARE(readFile(path), stored); // reading changes nothing

    defaults.set(QStringLiteral("hotkeyTipDismissed"), true);
    QVERIFY(defaults.lastWriteSucceeded());
    const QStringList aside = keptAside(dir);
    QCOMPARE(aside.size(), 1);
    // The suffix is eight digits, a T, six digits and a Z; the anchors rule out anything after it.
    QVERIFY2(QRegularExpression(QStringLiteral("^defaults\\.json\\.unreadable-\\d{8}T\\d{6}Z$")).match(aside[0]).hasMatch(),
             qPrintable(aside[0]));
    QCOMPARE(readFile(dir + QLatin1Char('/') + aside[0]), stored);
    // Nothing is salvaged from the damaged text: the new file holds just the key that was set.
    QCOMPARE(readObject(path), (QJsonObject{{QStringLiteral("hotkeyTipDismissed"), true}}));

    // The next write replaces only its own file.
    defaults.set(QStringLiteral("onboardingCompleted"), true);
    QCOMPARE(keptAside(dir).size(), 1);
    QCOMPARE(readObject(path).size(), 2);
}

// Each row names what is locked, the mode it gets and whether the stored values can still be read.
// Under mode 0500 the owner can list and enter the directory but cannot create or rename anything
// in it.
void tst_UserDefaults::whatItMayNotReadOrWriteIsLeftAlone_data() {
    QTest::addColumn<bool>("lockDirectory"); // else the file
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("readable");
    QTest::newRow("file of mode 000") << false << 0000 << false;
    QTest::newRow("read-only file") << false << 0444 << true;
    QTest::newRow("directory of mode 000") << true << 0000 << false;
    QTest::newRow("read-only directory") << true << 0500 << true;
}

void tst_UserDefaults::whatItMayNotReadOrWriteIsLeftAlone() {
    QFETCH(bool, lockDirectory);
    QFETCH(int, mode);
    QFETCH(bool, readable);
    const QString dir = TestSupport::freshDirectory() + QStringLiteral("/kestavine");
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/defaults.json");
    const QByteArray stored = R"({"preferredInsertionMethod": "copiedOnly", "launchAtLoginEnabled": false})";
    writeFile(path, stored);
    const QString locked = lockDirectory ? dir : path;
    setMode(locked, mode_t(mode));
    const mode_t fileMode = modeOf(path);
    {
        KESTAVINE_ENFORCE_PERMISSIONS(enforced);
        UserDefaults defaults(path);
        // Where the file cannot be read the stored value is absent, though the file does hold one.
        QCOMPARE(defaults.stringValue(QStringLiteral("preferredInsertionMethod")).has_value(), readable);
        defaults.set(QStringLiteral("launchAtLoginEnabled"), true);
        // A store that cannot write must say so, and it must not loosen a mode to get its way,
        // which the mode check below would show.
        QVERIFY(!defaults.lastWriteSucceeded());
        // The file says false or cannot be read, so true can only come from the value just set.
        QCOMPARE(defaults.boolValue(QStringLiteral("launchAtLoginEnabled")), std::optional<bool>(true)); // in memory
        QCOMPARE(modeOf(locked), mode_t(mode));
    }
    // Opens the directory again before looking inside: a directory that cannot be listed gives an
    // empty list, and the check for files kept aside would then pass without proving anything.
    setMode(dir, 0700);
    QCOMPARE(readFile(path), stored);
    QCOMPARE(modeOf(path), lockDirectory ? fileMode : mode_t(mode));
    QVERIFY(keptAside(dir).isEmpty());
}

// Covers both sides of the rule: a directory the store makes itself is open to its owner alone,
// while one that was already there, and the file in it, keep the modes they had.
void tst_UserDefaults::modesAreKeptAndANewDirectoryIsPrivate() {
    const QString base = TestSupport::freshDirectory();
    const QString fresh = base + QStringLiteral("/config/kestavine");
    UserDefaults created(fresh + QStringLiteral("/defaults.json"));
    created.set(QStringLiteral("a"), true);
    QVERIFY(created.lastWriteSucceeded());
    QCOMPARE(modeOf(fresh), mode_t(0700));

    const QString shared = base + QStringLiteral("/shared");
    QVERIFY(QDir().mkpath(shared));
    // The mode is set explicitly because the one mkpath gives depends on the process's umask.
    setMode(shared, 0755);
    const QString path = shared + QStringLiteral("/defaults.json");
    writeFile(path, "{}");
    setMode(path, 0640);
    UserDefaults defaults(path);
    defaults.set(QStringLiteral("a"), true);
    QVERIFY(defaults.lastWriteSucceeded());
    QCOMPARE(modeOf(shared), mode_t(0755));
    // A write that put a new file in place of the old one would lose 0640 unless it carried the
    // mode over.
    QCOMPARE(modeOf(path), mode_t(0640));
}

QTEST_GUILESS_MAIN(tst_UserDefaults)
#include "tst_UserDefaults.moc"
