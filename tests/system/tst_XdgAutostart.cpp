/*
 * Checks the autostart entry from both ends. One test switches LaunchAtLoginService on and off at
 * the real entry path and follows the stored preference; the other writes an entry for a program
 * in an awkwardly named folder and launches it through GIO. There the program is a small script
 * that writes the path it was started by into a marker file, which is compared with the path that
 * was registered. Both pass the entry through desktop-file-validate, which must be installed.
 */
#include "Services/Local/LaunchAtLoginService.h"
#include "Services/Local/PreferenceStore.h"
#include "System/linux/LinuxSystem.h"
#include "System/linux/XdgAutostartLoginItem.h"
#include "support/DesktopLauncher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {
// The defaults stand for a program that didn't start or didn't finish in time: -1 can't be
// mistaken for success.
struct Run {
    int exitCode = -1;
    QString output;
};
Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Complaints are looked for in the text, so both output channels are gathered into one.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}
} // namespace

class tst_XdgAutostart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entryIsValidAndGoesAwayWhenSwitchedOff();
    void entryStartsTheProgramWhateverItsPath_data();
    void entryStartsTheProgramWhateverItsPath();
};

void tst_XdgAutostart::entryIsValidAndGoesAwayWhenSwitchedOff() {
    if (qEnvironmentVariable("KESTAVINE_HARNESS") != QLatin1String("1"))
        QSKIP("writes to the user's autostart folder: run through tests/harness/run-tests.sh");
    const QString path = XdgAutostartLoginItem::defaultEntryPath();
    QCOMPARE(path, qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/com.kestavine.Kestavine.desktop");
    // A new file, so no earlier choice is stored and the preference can only become true through
    // correctPreference.
    UserDefaults defaults(TestSupport::freshDirectory() + QStringLiteral("/defaults.json"));
    PreferenceStore preferences(defaults);
    LaunchAtLoginService service(LinuxSystem::shared().loginItem);

    service.setEnabled(true);
    QVERIFY(QFile::exists(path));
    const Run validate = run(QStringLiteral("desktop-file-validate"), {path});
    // The validator can exit with 0 and still print warnings, so the text is searched too.
    QVERIFY2(validate.exitCode == 0 && !validate.output.contains("error") && !validate.output.contains("warning"),
             qPrintable(validate.output));
    QVERIFY(service.isEnabled());
    // At start-up the preference follows the entry that exists.
    service.correctPreference(preferences);
    QVERIFY(preferences.launchAtLoginEnabled());

    service.setEnabled(false);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!service.isEnabled());
    service.setEnabled(false);  // nothing to remove is no failure
    // With the entry gone, the same call has to turn the preference back off.
    service.correctPreference(preferences);
    QVERIFY(!preferences.launchAtLoginEnabled());
}

void tst_XdgAutostart::entryStartsTheProgramWhateverItsPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "bin";
    QTest::newRow("spaces") << "My Programs";
    // Unescaped, the folder is a'b"c $HOME `x` ;|&<>*?#()~ and the next row's is back\slash \\two.
    // A row must not contain a slash, since the name is meant to be a single folder.
    QTest::newRow("shell characters") << "a'b\"c $HOME `x` ;|&<>*?#()~";
    QTest::newRow("backslashes") << "back\\slash \\\\two";
    // A "%" is written as "%%" as the format says, but GIO then looks for the program under the
    // unexpanded name, so that case is covered by the quoting table of the unit tests only.
}

void tst_XdgAutostart::entryStartsTheProgramWhateverItsPath() {
    QFETCH(QString, folder);
    const QString base = TestSupport::freshDirectory();
    const QString dir = base + QLatin1Char('/') + folder;
    QVERIFY(QDir().mkpath(dir));
    const QString program = dir + QStringLiteral("/kestavine");
    const QString marker = base + QStringLiteral("/started");
    {
        // The inner block closes the file, so the script is completely written before anything
        // runs it.
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // $0 is the path the script was started by, so a quoting mistake shows up as a different
        // path or as no start at all.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" > \"$KESTAVINE_MARKER\"\n");
    }
    // Replaces the whole permission set, so read and write have to be named along with execute.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString entry = base + QStringLiteral("/autostart/com.kestavine.Kestavine.desktop");
    XdgAutostartLoginItem item(entry, program);
    // The test doesn't create the autostart folder itself; registerItem has to.
    item.registerItem();
    const Run validate = run(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(validate.exitCode == 0 && !validate.output.contains("error"), qPrintable(validate.output));

    // Start it the way a desktop session does: through GIO's reading of the entry.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The script inherits the marker's path through the environment, so that path needs no quoting
    // in the entry or the script.
    environment.insert(QStringLiteral("KESTAVINE_MARKER"), marker);
    DesktopLauncher launch(entry, environment);
    QVERIFY2(launch.pid() > 0, qPrintable(launch.error()));
    // Waits for content, not just existence: the shell creates the file empty before printf writes
    // to it. A missing file also has size 0.
    QTRY_VERIFY(QFileInfo(marker).size() > 0);
    QFile started(marker);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(started.readAll()).trimmed(), program);

    item.unregisterItem();
    QVERIFY(!QFile::exists(entry));
}

// Runs without a GUI application object, so this test needs no display.
QTEST_GUILESS_MAIN(tst_XdgAutostart)
#include "tst_XdgAutostart.moc"
