/*
 * Builds a small tree of desktop entry files in a temporary folder and checks which name a
 * window's instance and class lead to. Qt Test calls init() before each test and each data row, so
 * every run starts from the same entries and may add its own. The tests hand the folders to
 * DesktopApplications, the user's before the system's where both are given, and compare the name
 * it returns. A window that no usable entry matches is expected to get its class, then its
 * instance, then nothing.
 */
#include "System/linux/DesktopApplications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets a data table hold an optional string, so that a row can expect no name at all, which is not
// the same as an empty one.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Creates missing parent folders first, since QFile won't, and replaces a file that is already
// there. If the file can't be opened, QVERIFY records the failure and leaves this function.
void write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed when it goes out of scope, so the entry is complete on disk
    // once write() returns.
    file.write(contents);
}
} // namespace

class tst_DesktopApplications : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void namesTheApplicationOfAWindow_data();
    void namesTheApplicationOfAWindow();
    void takesTheLocalisedName();
    void seesEntriesInstalledLater();

private:
    // Owns the folder tree. Replacing it in init() deletes the tree of the run before, with
    // everything written into it.
    std::unique_ptr<QTemporaryDir> root;
    QString user() const { return root->filePath(QStringLiteral("home/applications")); }
    QString system() const { return root->filePath(QStringLiteral("usr/applications")); }
};

void tst_DesktopApplications::init() {
    root = std::make_unique<QTemporaryDir>();
    write(system() + "/firefox-esr.desktop",
          "[Desktop Entry]\nName=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\nType=Application\n"
          "StartupWMClass=firefox-esr\n");
    // The action group has its own Name and Exec after the main ones. A reader that ignored group
    // headings would end up with "Terminal Preferences".
    write(system() + "/xfce4-terminal.desktop",
          "[Desktop Entry]\nType=Application\nExec=xfce4-terminal\nName=Xfce Terminal\n\n"
          "[Desktop Action preferences]\nName=Terminal Preferences\nExec=xfce4-terminal --preferences\n");
    // The file name doesn't contain gnome-text-editor; only the program in Exec does.
    write(system() + "/org.gnome.TextEditor.desktop",
          "[Desktop Entry]\nName=Text Editor\nExec=gnome-text-editor %U\nType=Application\n");
    // The quoted path has a space in it, so cutting Exec at the first space would give "/opt/my
    // instead of a program called tool.
    write(system() + "/helper.desktop", "[Desktop Entry]\nName=Helper\nExec=\"/opt/my apps/tool\" --x\nType=Application\n");
    write(system() + "/kde/konsole.desktop", "[Desktop Entry]\nName=Konsole\nExec=konsole\nType=Application\n");
    write(system() + "/hidden.desktop", "[Desktop Entry]\nName=Gone\nExec=hidden\nType=Application\nHidden=true\n");
    write(system() + "/link.desktop", "[Desktop Entry]\nName=A Link\nType=Link\nURL=file:///\n");
    write(system() + "/shadowed.desktop", "[Desktop Entry]\nName=System Copy\nExec=shadowed\nType=Application\n");
    // Has the same file name as the system's entry. The file holds \s, the escape for a space in
    // desktop entries, hence the expected "User Copy".
    write(user() + "/shadowed.desktop", "[Desktop Entry]\nName=User\\sCopy\nExec=shadowed\nType=Application\n");
    // Runs tool, as helper.desktop does, but is marked NoDisplay; the row for tool expects Helper.
    write(system() + "/tool-settings.desktop",
          "[Desktop Entry]\nName=Tool Settings\nExec=tool\nType=Application\nNoDisplay=true\n");
}

void tst_DesktopApplications::namesTheApplicationOfAWindow_data() {
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("className");
    QTest::addColumn<std::optional<QString>>("name");
    using S = std::optional<QString>;
    QTest::newRow("by StartupWMClass") << "Navigator" << "firefox-esr" << S("Firefox ESR");
    QTest::newRow("by file name, not an action's name") << "xfce4-terminal" << "Xfce4-terminal" << S("Xfce Terminal");
    QTest::newRow("by the program") << "gnome-text-editor" << "gnome-text-editor" << S("Text Editor");
    QTest::newRow("by a quoted program") << "tool" << "Tool" << S("Helper");
    QTest::newRow("in a subfolder") << "konsole" << "konsole" << S("Konsole");
    QTest::newRow("a user's entry hides the system's") << "shadowed" << "Shadowed" << S("User Copy");
    // The expected name is the class, not the "Gone" in the file: a hidden entry counts as absent.
    // The link below works the same way.
    QTest::newRow("a hidden entry names nothing") << "hidden" << "Hidden" << S("Hidden");
    QTest::newRow("a link is no application") << "link" << "Link" << S("Link");
    QTest::newRow("no entry: the class") << "sh" << "Sh" << S("Sh");
    QTest::newRow("no entry and no class: the instance") << "xterm" << "" << S("xterm");
    QTest::newRow("no class at all") << "" << "" << S();
}

void tst_DesktopApplications::namesTheApplicationOfAWindow() {
    QFETCH(QString, instance);
    QFETCH(QString, className);
    QFETCH(std::optional<QString>, name);
    DesktopApplications applications({user(), system()}, QStringLiteral("C"));
    QCOMPARE(applications.applicationName(WindowClass{instance, className}), name);
}

void tst_DesktopApplications::takesTheLocalisedName() {
    write(system() + "/editor.desktop",
          "[Desktop Entry]\nName=Editor\nName[de]=Bearbeiter\nName[de_AT]=Editor (AT)\nName[fr]=Éditeur\n"
          "Exec=editor\nType=Application\n");
    const WindowClass editor{QStringLiteral("editor"), QStringLiteral("Editor")};
    // There is no Name[de_DE], so the language alone decides and Name[de] is taken. Austria has a
    // name of its own, and Japanese, with no match, falls back to the plain Name.
    QCOMPARE(DesktopApplications({system()}, QStringLiteral("de_DE.UTF-8")).applicationName(editor), QStringLiteral("Bearbeiter"));
    QCOMPARE(DesktopApplications({system()}, QStringLiteral("de_AT.UTF-8")).applicationName(editor), QStringLiteral("Editor (AT)"));
    QCOMPARE(DesktopApplications({system()}, QStringLiteral("fr_FR")).applicationName(editor), QStringLiteral("Éditeur"));
    QCOMPARE(DesktopApplications({system()}, QStringLiteral("ja_JP")).applicationName(editor), QStringLiteral("Editor"));
}

void tst_DesktopApplications::seesEntriesInstalledLater() {
    DesktopApplications applications({user(), system()}, QStringLiteral("C"));
    const WindowClass app{QStringLiteral("newapp"), QStringLiteral("Newapp")};
    // This first lookup finds no entry and answers with the class. The same object is asked again
    // below, so it must not hold on to that answer once the folder has changed.
    QCOMPARE(applications.applicationName(app), QStringLiteral("Newapp"));
    QTest::qWait(1100); // folder times have a resolution of a second on some file systems
    write(user() + "/newapp.desktop", "[Desktop Entry]\nName=New App\nExec=newapp\nType=Application\n");
    QCOMPARE(applications.applicationName(app), QStringLiteral("New App"));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_DesktopApplications)
#include "tst_DesktopApplications.moc"
