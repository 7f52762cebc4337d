// The installed application's figures: the package's size (the .deb and the files it installs),
// start to tray icon, and resident memory once idle after the panel was opened and closed twenty
// times with a 1,000-prompt library. The build is installed as the package installs it
// (stripped) into a temporary prefix that is then moved; KESTAVINE_INSTALLED_PREFIX names an
// installed prefix instead (/usr once the .deb is installed). Runs under the test harness's
// desktop: tests/harness/run-tests.sh BUILD -R bench_InstalledApp -V.
#include "support/DesktopProbe.h"
#include "support/InstalledPrefix.h"
#include "support/PathStubHTTPServer.h"
#include "support/SignedInUser.h"
#include "support/StartToTray.h"
#include "support/TestSupport.h"
#include "support/TrayHost.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace {
const QString appID = QStringLiteral("com.kestavine.Kestavine");
constexpr int promptCount = 1000;
// With 1,000 prompts this gives four pages, so loading the library also goes through paging.
constexpr int pageSize = 250;
constexpr int cycles = 20;
// The panel's window is recognised by this size among the app's windows; if the panel's size
// changes, this must follow.
const QSize panelSize(520, 640);

// Waits up to two minutes and gives the trimmed standard output. The exit code is not looked at: a
// program that cannot start simply gives an empty string.
QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Firestore's JSON wraps each value in an object that names its type.
QJsonObject stringValue(const QString& s) { return {{QStringLiteral("stringValue"), s}}; }

// A document of the user's library as Firestore lists it.
QJsonObject document(const SignedInUser& user, const QString& collection, const QString& id, const QJsonObject& fields) {
    // A document's name is its request path without the leading "/v1/", so "/v1/projects/..."
    // becomes "projects/...". The collection is appended directly, which needs documentsPath() to
    // end in a slash.
    return {{QStringLiteral("name"), user.documentsPath().mid(qstrlen("/v1/")) + collection + QLatin1Char('/') + id},
            {QStringLiteral("fields"), fields},
            {QStringLiteral("createTime"), QStringLiteral("2026-01-01T12:00:00.000000Z")},
            {QStringLiteral("updateTime"), QStringLiteral("2026-01-01T12:00:00.000000Z")}};
}

// The library's list answers: twelve categories, twenty skills, and the prompts in pages.
struct Library {
    QByteArray categories;
    QByteArray skills;
    // In the order the app asks for them; each page but the last names its successor.
    QList<QByteArray> promptPages;
};

// Makes complete answer bodies in advance, so that the stub server only has to hand them out. The
// user matters just for the document names.
Library makeLibrary(const SignedInUser& user) {
    Library l;
    QJsonArray categories;
    // The ids c0 to c11 are the ones the prompts refer to through i % 12.
    for (int i = 0; i < 12; ++i)
        categories.append(document(user, QStringLiteral("categories"), QStringLiteral("c%1").arg(i),
                                   {{QStringLiteral("name"), stringValue(QStringLiteral("Category %1").arg(i))},
                                    {QStringLiteral("color"), stringValue(QStringLiteral("#3B82F6"))},
                                    {QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QString::number(i)}}}}));
    l.categories = QJsonDocument(QJsonObject{{QStringLiteral("documents"), categories}}).toJson();
    QJsonArray skills;
    for (int i = 0; i < 20; ++i)
        skills.append(document(user, QStringLiteral("skills"), QStringLiteral("s%1").arg(i),
                               {{QStringLiteral("title"), stringValue(QStringLiteral("Skill %1").arg(i))},
                                {QStringLiteral("text"), stringValue(QStringLiteral("When asked about area %1, work in small steps "
                                                                                     "and say what you changed. ")
                                                                          .repeated(8))}}));
    l.skills = QJsonDocument(QJsonObject{{QStringLiteral("documents"), skills}}).toJson();
    for (int first = 0; first < promptCount; first += pageSize) {
        QJsonArray prompts;
        // The upper bound is capped, so a prompt count that is no multiple of the page size would
        // give a shorter last page.
        for (int i = first; i < std::min(first + pageSize, promptCount); ++i)
            prompts.append(document(
                user, QStringLiteral("prompts"), QStringLiteral("p%1").arg(i),
                {{QStringLiteral("title"), stringValue(QStringLiteral("Prompt %1 about topic %2").arg(i).arg(i % 97))},
                 {QStringLiteral("text"), stringValue(QStringLiteral("Write about {{subject}} for {{audience}} in the style of "
                                                                     "number %1, keeping every figure. ")
                                                          .arg(i)
                                                          .repeated(5))},
                 {QStringLiteral("categoryId"), stringValue(QStringLiteral("c%1").arg(i % 12))},
                 {QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QString::number(i % 13)}}},
                 {QStringLiteral("createdAt"), QJsonObject{{QStringLiteral("timestampValue"), QStringLiteral("2026-01-02T10:00:00Z")}}}}));
        QJsonObject page{{QStringLiteral("documents"), prompts}};
        // The pages start at 0, 250, 500 and 750; the first three carry the tokens "250", "500"
        // and "750". The last has none, which is how Firestore's listing tells the client to stop.
        if (first + pageSize < promptCount) page.insert(QStringLiteral("nextPageToken"), QString::number(first + pageSize));
        l.promptPages.append(QJsonDocument(page).toJson());
    }
    return l;
}

// Kibibytes of one line of /proc/PID/status (VmRSS, RssAnon, ...) or of smaps_rollup (Pss).
long kib(qint64 pid, const char* file, const char* key) {
    // Both files use lines such as "Pss:   40960 kB", from which this gives 40960. The result is
    // -1 if the file cannot be opened, as when the process has ended, or if it has no such line.
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(key) + ':')) return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// VmRSS is the sum of the three parts after it. Pss divides each shared page among the processes
// that map it, so it is normally lower. Each value is a separate read of the file, so they can
// differ slightly in time.
void printMemory(const char* when, qint64 pid) {
    std::printf("bench_InstalledApp: resident memory %s: VmRSS %ld KiB (RssAnon %ld, RssFile %ld, RssShmem %ld), Pss %ld KiB\n",
                when, kib(pid, "status", "VmRSS"), kib(pid, "status", "RssAnon"), kib(pid, "status", "RssFile"),
                kib(pid, "status", "RssShmem"), kib(pid, "smaps_rollup", "Pss"));
}

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // True only if the tool finished within 10 seconds and reported success; a missing tool gives
    // false as well.
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

// Tries the condition before looking at the deadline, so it is checked at least once and again
// after the last wait. The waits run the event loop, which lets this process handle its own
// events, such as those of the stub server.
template <typename Condition>
bool waitFor(Condition condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}

void printSize(const QString& prefix) {
    qint64 bytes = 0, blocks = 0, files = 0;
    QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st {};
        // A file that cannot be examined is left out of the count as well as the sums.
        if (::stat(QFile::encodeName(it.next()).constData(), &st) != 0) continue;
        bytes += st.st_size;
        blocks += st.st_blocks;
        ++files;
    }
    // st_blocks counts units of 512 bytes whatever the file system's block size: a one-byte file
    // that takes 8 blocks adds 4 KiB on disk. So the size on disk can differ from the sum of the
    // bytes.
    std::printf("bench_InstalledApp: installed files: %lld files, %lld bytes (%.0f KiB on disk), of which bin/kestavine %lld bytes\n",
                files, bytes, blocks * 512 / 1024.0, QFileInfo(prefix + QStringLiteral("/bin/kestavine")).size());

    // The .deb of this build, made by cpack into a folder of its own.
    const QString folder = TestSupport::freshDirectory();
    QProcess cpack;
    cpack.setWorkingDirectory(QStringLiteral(KESTAVINE_BINARY_DIR));
    // cpack reads its settings from the build folder, set as the working directory, and writes the
    // package to the new folder. Any .deb found there is therefore the one just made.
    cpack.start(QStringLiteral(KESTAVINE_CPACK_COMMAND), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), folder});
    cpack.waitForFinished(300000);
    // Success is judged by the package being there, not by the exit code.
    const QStringList debs = QDir(folder).entryList({QStringLiteral("*.deb")}, QDir::Files);
    if (debs.isEmpty()) {
        std::printf("bench_InstalledApp: cpack made no .deb (%s)\n", cpack.readAllStandardError().constData());
        return;
    }
    const QString deb = folder + QLatin1Char('/') + debs.first();
    // Installed-Size is the package's own statement in its control data, in KiB, and can differ
    // from the sum counted above.
    std::printf("bench_InstalledApp: package %s: %lld bytes, Installed-Size %s KiB\n", qPrintable(debs.first()),
                QFileInfo(deb).size(), qPrintable(output(QStringLiteral("dpkg-deb"), {"-f", deb, "Installed-Size"})));
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("bench_InstalledApp: needs the harness's X11 desktop; no figures\n");
        return 1;
    }
    // Stays empty when the environment names a prefix. Otherwise it is held until main() ends,
    // since every start below uses the program inside it.
    std::unique_ptr<InstalledPrefix> installed;
    QString prefix = qEnvironmentVariable("KESTAVINE_INSTALLED_PREFIX");
    if (prefix.isEmpty()) {
        installed = std::make_unique<InstalledPrefix>(true);
        prefix = installed->path();
        if (prefix.isEmpty()) {
            std::printf("bench_InstalledApp: %s\n", qPrintable(installed->error()));
            return 1;
        }
        // Only for a prefix made here. A given one such as /usr holds many other files, which
        // would be counted too.
        printSize(prefix);
    }
    const QString executable = prefix + QStringLiteral("/bin/kestavine");
    std::printf("bench_InstalledApp: the app in %s\n", qPrintable(prefix));

    // Started before any measuring, because both the start times and the later clicks need a place
    // for the icon to appear.
    TrayHost tray;
    if (!tray.isRunning()) {
        std::printf("bench_InstalledApp: no XEmbed tray could be started (trayer); no figures\n");
        return 1;
    }
    // The app gets configuration and data folders of its own, so the runs neither read nor change
    // those of the person running the bench.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString user = TestSupport::freshDirectory();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), user + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), user + QStringLiteral("/data"));

    constexpr int starts = 15;
    // Runs before the configuration file is written below, so these starts have no cloud library
    // to load.
    std::vector<double> ms = StartToTray::measure(executable, starts, environment);
    // No times at all means that the icon was not seen; the median below needs at least one.
    if (ms.empty()) {
        std::printf("bench_InstalledApp: the tray icon did not appear within 10 s\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_InstalledApp: process start to tray icon shown, %d starts: median %.1f ms, min %.1f ms, max %.1f ms\n",
                starts, ms[ms.size() / 2], ms.front(), ms.back());

    // The library from a local stand-in for Firestore, named by the user's own configuration,
    // and a stored session, so the app loads it at start as it would for a signed-in user.
    PathStubHTTPServer cloud;
    // Takes the stub server's address, so the server has to exist first.
    const SignedInUser signedIn(QStringLiteral("bench-user"), QStringLiteral("bench-project"), QStringLiteral("bench-library"),
                                cloud.baseURL());
    if (signedIn.storeError()) {
        std::printf("bench_InstalledApp: the Secret Service refused the session: %s\n", qPrintable(*signedIn.storeError()));
        return 1;
    }
    const Library answers = makeLibrary(signedIn);
    const QString documents = signedIn.documentsPath();
    // Enough rounds for the refreshes every 45 seconds while the bench runs.
    for (int round = 0; round < 6; ++round) {
        // One round answers a full load: categories, skills and the four prompt pages in order.
        // Six rounds queue 24 prompt answers.
        cloud.enqueueJson(documents + QStringLiteral("categories"), answers.categories);
        cloud.enqueueJson(documents + QStringLiteral("skills"), answers.skills);
        for (const QByteArray& page : answers.promptPages) cloud.enqueueJson(documents + QStringLiteral("prompts"), page);
    }
    // Opening a file does not create its folder, so the folder is made first. It lies below the
    // XDG_CONFIG_HOME given to the app above.
    QDir().mkpath(user + QStringLiteral("/config/kestavine"));
    QFile list(user + QStringLiteral("/config/kestavine/FirebaseConfig.plist"));
    if (!list.open(QIODevice::WriteOnly) || list.write(signedIn.configurationList()) < 0) return 1;
    // Closed before the app starts, so that the app finds the whole file.
    list.close();

    QProcess process;
    // The app's error output goes straight to the bench's own, where its messages can be seen when
    // a step fails.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setProcessEnvironment(environment);
    process.start(executable, {});
    process.waitForStarted(5000);
    // The process id is known only once the process has started, hence the wait before it.
    const qint64 pid = process.processId();
    // Runs on every way out below, early failures included, and before the process object is
    // destroyed. The app is asked to end, killed if it is still there after 5 seconds, and then
    // waited for.
    const auto stop = qScopeGuard([&] {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(5000);
    });
    DesktopProbe probe;
    QRect icon;
    if (!waitFor([&] {
            const auto icons = probe.viewableIconsOf(pid);
            if (!icons.isEmpty()) icon = icons.first().geometry;
            // The condition also stores the icon's place. An icon listed with an empty rectangle
            // counts as not there yet, since the clicks need a real position.
            return !icon.isEmpty();
        }, 10000)) {
        std::printf("bench_InstalledApp: the tray icon did not appear\n");
        return 1;
    }
    const qsizetype lastPage = answers.promptPages.size();
    // Pages are asked for one after another, each with the previous page's token, so as many
    // requests as pages means the last one was reached. The 2 seconds after it leave time to
    // receive and store that page.
    if (!waitFor([&] { return cloud.requestsTo(documents + QStringLiteral("prompts")).size() >= lastPage; }, 20000)) {
        std::printf("bench_InstalledApp: the app did not load the library (%lld prompt pages asked for)\n",
                    qlonglong(cloud.requestsTo(documents + QStringLiteral("prompts")).size()));
        return 1;
    }
    QTest::qWait(2000);
    // The reading to compare with the last one: library loaded, panel not yet opened.
    printMemory("with the library loaded, before the panel opened", pid);

    auto panels = [&] { return probe.viewableWindowsOf(pid, panelSize).size(); };
    // One cycle is two clicks on the tray icon, the first to open the panel and the second to
    // close it. Each must show its effect within 5 seconds, so a missed click ends the bench
    // instead of shifting all later cycles.
    for (int i = 0; i < cycles; ++i) {
        // The icon's position was read once at the start; the clicks rely on it not moving in the
        // tray.
        const QString x = QString::number(icon.center().x()), y = QString::number(icon.center().y());
        if (!xdotool({QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("1")}) ||
            !waitFor([&] { return panels() == 1; }, 5000)) {
            std::printf("bench_InstalledApp: the panel did not open (cycle %d)\n", i + 1);
            return 1;
        }
        QTest::qWait(150);
        // In the first cycle only, with half a second more for the panel to finish drawing.
        if (i == 0) {
            // What the panel showed, for a look.
            QTest::qWait(500);
            // value(0) gives an empty rectangle instead of failing if the panel has gone in the
            // meantime.
            const QRect frame = probe.viewableWindowsOf(pid, panelSize).value(0).geometry;
            // Window 0 stands for the whole screen, so this cuts the panel's rectangle out of what
            // is really displayed, the neighbouring windows included where they overlap it.
            QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(QStringLiteral(KESTAVINE_BINARY_DIR "/bench/installed-panel.png"));
        }
        if (!xdotool({QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("1")}) ||
            !waitFor([&] { return panels() == 0; }, 5000)) {
            std::printf("bench_InstalledApp: the panel did not close (cycle %d)\n", i + 1);
            return 1;
        }
        QTest::qWait(150);
    }
    // Five quiet seconds, so that the reading shows the app at rest and not in the middle of
    // closing the panel.
    QTest::qWait(5000);
    printMemory(qPrintable(QStringLiteral("idle after the panel was opened and closed %1 times").arg(cycles)), pid);
    // The skill and category counts are written out here and have to follow the loops in
    // makeLibrary().
    std::printf("bench_InstalledApp: the library held %d prompts, 20 skills and 12 categories\n", promptCount);
    return 0;
}
