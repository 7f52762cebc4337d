// The application as a user gets it: `cmake --install` into a temporary prefix, that prefix
// moved elsewhere (so nothing can point back at the build or the source tree), and then the
// installed files, and the installed app started from its menu entry on the harness's desktop.
#include "support/DesktopLauncher.h"
#include "support/DesktopProbe.h"
#include "support/InstalledPrefix.h"
#include "support/PathStubHTTPServer.h"
#include "support/SignedInUser.h"
#include "support/TestSupport.h"
#include "support/TrayHost.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTest>

#include <memory>

namespace {
// Serves as the base name of the desktop entry and the icons, and as the theme name expected in
// the entry's Icon line.
const QString appID = QStringLiteral("com.kestavine.Kestavine");
// Drives both the expected file list and the icon rows, so it has to match the sizes the install
// step provides.
const QList<int> iconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// Output and errors come back as one string. The exit code is -1 when the program can't start,
// crashes or runs longer than 60 seconds, so a caller comparing with 0 covers those cases too.
QString run(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    *exitCode = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

// An unreadable file gives the same empty result as an empty one, so callers need another sign
// that the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Shares one installed prefix among the tests because installing is slow to repeat. Tests must
// leave it as they found it; the one that rewrites a file in it puts the original back.
class tst_InstalledApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installsTheApplicationsFilesAndNothingElse();
    void iconsHaveTheirSizes_data();
    void iconsHaveTheirSizes();
    void desktopEntryValidatesAndNamesTheInstalledFiles();
    void startsFromTheMenuWithItsTrayIconAndWindowIcon();
    void readsItsPropertyListsFromTheInstalledData();

private:
    // The environment a desktop session hands the menu: the prefix's bin/ on PATH, the user's
    // own folders fresh, $XDG_DATA_DIRS as the system has it (it does not list the prefix).
    QProcessEnvironment sessionEnvironment() const;
    QList<QImage> windowIconsOf(qint64 pid);

    std::unique_ptr<InstalledPrefix> m_installed;
    QString m_prefix;
    QString m_user;
    DesktopProbe m_probe;
};

void tst_InstalledApp::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    QVERIFY(m_probe.isConnected());
    // Kept as a member so that the prefix stays available to the tests that follow; an empty path
    // means the installation failed, and error() then says why.
    m_installed = std::make_unique<InstalledPrefix>();
    m_prefix = m_installed->path();
    QVERIFY2(!m_prefix.isEmpty(), qPrintable(m_installed->error()));
    m_user = TestSupport::freshDirectory();
}

QProcessEnvironment tst_InstalledApp::sessionEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The menu entry names its program without a path, so bin/ of the prefix has to come first for
    // the installed program to win over another one of that name.
    environment.insert(QStringLiteral("PATH"), m_prefix + QStringLiteral("/bin:") + environment.value(QStringLiteral("PATH")));
    // Configuration, data and cache go to a fresh folder, so the launched app neither reads nor
    // changes the files of the account running the test.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_user + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_user + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_user + QStringLiteral("/cache"));
    return environment;
}

void tst_InstalledApp::installsTheApplicationsFilesAndNothingElse() {
    QStringList expected{QStringLiteral("bin/kestavine"), QStringLiteral("share/applications/") + appID + QStringLiteral(".desktop"),
                         QStringLiteral("share/icons/hicolor/scalable/apps/") + appID + QStringLiteral(".svg"),
                         QStringLiteral("share/kestavine/FirebaseConfig.plist")};
    // arg() replaces both %1 marks with the same number, so 16 gives "16x16". The eight sizes and
    // the four files above make twelve in all.
    for (const int side : iconSizes)
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(side) + appID + QStringLiteral(".png");
    QStringList installed;
    // Hidden files are included, so that a stray dot file in the prefix fails the comparison too.
    QDirIterator files(m_prefix, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) installed << QDir(m_prefix).relativeFilePath(files.next());
    // The directory iterator promises no order, so both lists are sorted before they are compared.
    expected.sort();
    installed.sort();
    QCOMPARE(installed, expected);

    QVERIFY(QFileInfo(m_prefix + QStringLiteral("/bin/kestavine")).isExecutable());
    // The list check above has already shown that the installed copy exists, so an empty result on
    // both sides can't pass for a missing file there.
    QCOMPARE(readFile(m_prefix + QStringLiteral("/share/kestavine/FirebaseConfig.plist")),
             readFile(QStringLiteral(KESTAVINE_SOURCE_DIR "/src/Resources/FirebaseConfig.plist")));
}

void tst_InstalledApp::iconsHaveTheirSizes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("side");
    for (const int side : iconSizes)
        QTest::addRow("%dx%d", side, side) << QStringLiteral("%1x%1/apps/").arg(side) + appID + QStringLiteral(".png") << side;
    // A side of 0 marks the scalable icon, which has no pixel size of its own to compare.
    QTest::newRow("scalable") << QStringLiteral("scalable/apps/") + appID + QStringLiteral(".svg") << 0;
}

void tst_InstalledApp::iconsHaveTheirSizes() {
    QFETCH(QString, file);
    QFETCH(int, side);
    const QString path = m_prefix + QStringLiteral("/share/icons/hicolor/") + file;
    QImage image;
    // Draws the SVG at 256 pixels and then sets side to match, so the pixel checks below serve
    // both kinds of icon.
    if (side == 0) {
        QSvgRenderer svg(path);
        QVERIFY2(svg.isValid(), "the SVG does not load");
        QCOMPARE(svg.defaultSize(), QSize(256, 256));
        image = QImage(256, 256, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without this the check for clear corners would read
        // leftovers.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        side = 256;
    } else {
        QVERIFY(image.load(path, "PNG"));
        QCOMPARE(image.size(), QSize(side, side));
    }
    // The corners stay clear, the tile is opaque indigo, and the letter's stem shows white on it.
    const QColor tile = image.pixelColor(side / 2, side / 8 + 1);
    // Sample points scale with the icon and round down: at 16 pixels the tile is read at (8, 3)
    // and the stem at (5, 8), at 256 pixels at (128, 33) and (89, 128).
    const QColor stem = image.pixelColor(side * 35 / 100, side / 2);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(tile.alpha(), 255);
    // Margins instead of exact colours leave room for the blending that scaling and antialiasing
    // cause in small icons.
    QVERIFY2(tile.blue() > tile.red() + 60, qPrintable(tile.name()));
    QVERIFY2(stem.lightness() > tile.lightness() + 40, qPrintable(stem.name()));
}

void tst_InstalledApp::desktopEntryValidatesAndNamesTheInstalledFiles() {
    const QString entry = m_prefix + QStringLiteral("/share/applications/") + appID + QStringLiteral(".desktop");
    int status = 0;
    const QString output = run(QStringLiteral("desktop-file-validate"), {entry}, &status);
    // The validator can print warnings and still exit with 0, so its output has to be empty as
    // well.
    QVERIFY2(status == 0 && output.trimmed().isEmpty(), qPrintable(output));
    const QString text = QString::fromUtf8(readFile(entry));
    // The newlines on both sides make this match a whole line, so an absolute path or an added
    // argument would fail.
    QVERIFY(text.contains(QStringLiteral("\nExec=kestavine\n")));
    QVERIFY(text.contains(QStringLiteral("\nIcon=") + appID + QLatin1Char('\n')));
    // The window class the desktop matches the running windows by.
    QVERIFY(text.contains(QStringLiteral("\nStartupWMClass=Kestavine\n")));
}

// Returns the icons of the first window that has any, or an empty list while none has, which lets
// the caller poll it.
QList<QImage> tst_InstalledApp::windowIconsOf(qint64 pid) {
    for (const DesktopProbe::Window& window : m_probe.windowsOf(pid))
        if (const QList<QImage> icons = m_probe.windowIcons(window.id); !icons.isEmpty()) return icons;
    return {};
}

void tst_InstalledApp::startsFromTheMenuWithItsTrayIconAndWindowIcon() {
    // The tray has to be there before the app starts, so that the app finds a place for its icon
    // right away.
    TrayHost tray;
    QVERIFY2(tray.isRunning(), "trayer did not start");
    const QString entry = m_prefix + QStringLiteral("/share/applications/") + appID + QStringLiteral(".desktop");
    DesktopLauncher app(entry, sessionEnvironment());
    QVERIFY2(app.pid() > 0, qPrintable(app.error()));
    // GIO's small launcher becomes the program.
    QTRY_COMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(app.pid())).canonicalFilePath(),
                 QFileInfo(m_prefix + QStringLiteral("/bin/kestavine")).canonicalFilePath());
    QTRY_VERIFY_WITH_TIMEOUT(!m_probe.viewableIconsOf(app.pid()).isEmpty(), 10000);

    // Its windows carry the installed icon, found in the moved prefix by its theme name.
    QList<QImage> icons;
    // The assignment sits inside the condition, so each retry asks again and the list that ended
    // the wait is the one compared below.
    QTRY_VERIFY_WITH_TIMEOUT(!(icons = windowIconsOf(app.pid())).isEmpty(), 5000);
    bool matched = false;
    for (const QImage& icon : icons) {
        // A window icon may come in a size that has no installed PNG; such a size is skipped and
        // doesn't count as a mismatch.
        QImage installed;
        if (!installed.load(m_prefix + QStringLiteral("/share/icons/hicolor/%1x%2/apps/").arg(icon.width()).arg(icon.height()) +
                            appID + QStringLiteral(".png")))
            continue;
        installed = installed.convertToFormat(QImage::Format_ARGB32);
        int worst = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor a = icon.pixelColor(x, y), b = installed.pixelColor(x, y);
                // Keeps the largest difference over all pixels, with red and blue added together.
                // Colour is ignored where alpha is 16 or less, since nearly clear pixels hold
                // little reliable colour. With the limit of 6, red off by 3 and blue by 3 passes,
                // while 4 and 3 fails.
                worst = std::max({worst, std::abs(a.alpha() - b.alpha()),
                                  a.alpha() > 16 ? std::abs(a.red() - b.red()) + std::abs(a.blue() - b.blue()) : 0});
            }
        // One matching size is enough.
        matched = matched || worst <= 6;
    }
    QVERIFY2(matched, "no window icon matches an installed PNG");
    // Catches an app that showed its icons and then quit.
    QVERIFY(app.isRunning());
}

void tst_InstalledApp::readsItsPropertyListsFromTheInstalledData() {
    // A configured list in the installed data directory, pointing the cloud at a local stub, and
    // a stored session: the library is then asked for under that list's project and library.
    PathStubHTTPServer cloud;
    const SignedInUser user(QStringLiteral("installed-user"), QStringLiteral("installed-project"),
                            QStringLiteral("installed-library"), cloud.baseURL());
    QCOMPARE(user.storeError(), std::nullopt);
    // Queues an empty JSON object for each of the three collections, so the app's requests for
    // them get a valid answer.
    for (const char* collection : {"categories", "prompts", "skills"}) cloud.enqueueJson(user.documentsPath() + QLatin1String(collection), "{}");
    const QString installedList = m_prefix + QStringLiteral("/share/kestavine/FirebaseConfig.plist");
    const QByteArray original = readFile(installedList);
    // Puts the original list back even when a failing check returns early. It is declared before
    // the launcher, so it runs after the launcher has been destroyed.
    const auto restore = qScopeGuard([&] {
        QFile list(installedList);
        if (list.open(QIODevice::WriteOnly | QIODevice::Truncate)) list.write(original);
    });
    {
        // The inner block closes the file, which writes it out in full before the app starts and
        // reads it.
        QFile list(installedList);
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(user.configurationList());
    }

    TrayHost tray;
    QVERIFY2(tray.isRunning(), "trayer did not start");
    DesktopLauncher app(m_prefix + QStringLiteral("/share/applications/") + appID + QStringLiteral(".desktop"),
                        sessionEnvironment());
    QVERIFY2(app.pid() > 0, qPrintable(app.error()));
    // The path comes from the user object, so a request arriving there shows that the app took its
    // settings from the rewritten list.
    QTRY_VERIFY_WITH_TIMEOUT(!cloud.requestsTo(user.documentsPath() + QStringLiteral("categories")).isEmpty(), 15000);
}

QTEST_MAIN(tst_InstalledApp)
#include "tst_InstalledApp.moc"
