// Resident memory of the running application, idle, with a library of 1,000 prompts, after its
// panel was opened and closed 20 times: the README's demo command (scripts/demo.sh) runs the app
// against localcloud holding that library, a stand-in browser signs the demo user in, the
// shortcut opens the panel (through XTest) and a press into another application closes it. The
// figures are the app's VmRSS after the 10th and the 20th closing, each after a few idle seconds.
// Runs under the test harness's desktop: tests/harness/run-tests.sh BUILD -R bench_IdleMemory -V.
#include "support/DemoRun.h"
#include "support/DesktopProbe.h"
#include "support/TargetProcess.h"
#include "support/TrayHost.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
// The panel's window is picked out among the app's windows by this size, so it has to follow the
// panel's real one.
const QSize panelSize(520, 640);

// Firestore's JSON wraps each value in an object naming its type. Integers are wrapped in the same
// way further down and travel as strings.
QJsonObject string(const QString& text) { return {{QStringLiteral("stringValue"), text}}; }

// localcloud's seed: the demo user's library of `count` prompts in eight categories, and a few skills.
QByteArray library(int count) {
    // The user id in this path must equal the account's localId below, as that is what ties the
    // documents to the user who signs in.
    const QString root = QStringLiteral("artifacts/kestavine-demo/users/demo-user/");
    QJsonArray documents;
    for (int c = 0; c < 8; ++c)
        documents.append(QJsonObject{{QStringLiteral("path"), root + QStringLiteral("categories/c%1").arg(c)},
                                     {QStringLiteral("fields"),
                                      QJsonObject{{QStringLiteral("name"), string(QStringLiteral("Category %1").arg(c))},
                                                  {QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QString::number(c)}}}}}});
    // main() depends on this wording: it searches for "prompt 500 about" and waits for "style of
    // number 500" in the target. Prompt 500 has the title "Prompt 500 about topic 15", since 500 %
    // 97 is 15, and belongs to category c4.
    for (int i = 0; i < count; ++i)
        documents.append(QJsonObject{
            {QStringLiteral("path"), root + QStringLiteral("prompts/p%1").arg(i)},
            {QStringLiteral("fields"),
             QJsonObject{{QStringLiteral("title"), string(QStringLiteral("Prompt %1 about topic %2").arg(i).arg(i % 97))},
                         {QStringLiteral("text"), string(QStringLiteral("Write three paragraphs about topic %1 for a reader "
                                                                        "who knows the field, in the style of number %2, "
                                                                        "with one example and one question at the end.")
                                                             .arg(i % 97)
                                                             .arg(i))},
                         {QStringLiteral("categoryId"), string(QStringLiteral("c%1").arg(i % 8))},
                         {QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QString::number(i % 13)}}}}}});
    for (int s = 0; s < 20; ++s)
        documents.append(QJsonObject{
            {QStringLiteral("path"), root + QStringLiteral("skills/s%1").arg(s)},
            {QStringLiteral("fields"), QJsonObject{{QStringLiteral("title"), string(QStringLiteral("Skill %1").arg(s))},
                                                   {QStringLiteral("text"), string(QStringLiteral("Always answer in the manner of skill %1.").arg(s))}}}});
    const QJsonObject seed{{QStringLiteral("accounts"), QJsonArray{QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@example.com")},
                                                                              {QStringLiteral("localId"), QStringLiteral("demo-user")}}}},
                           {QStringLiteral("documents"), documents}};
    return QJsonDocument(seed).toJson(QJsonDocument::Compact);
}

// A field of /proc/PID/status in MB ("VmRSS", "RssAnon", "RssFile").
double statusMB(qint64 pid, const QByteArray& field) {
    // Gives -1 when the process is gone or has no such field, so a failed reading shows up as a
    // negative size.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The colon is part of the match, so a longer field name with the same beginning is not taken.
    // A line "VmRSS:   51200 kB" is cut after the colon, trimmed and split to 51200, which gives
    // 50.0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// main() does not look at the result; it waits for the effect on the desktop instead, which also
// covers a stroke that was sent but had no effect.
bool xdotool(const QStringList& arguments) { return DemoRun::run(QStringLiteral("xdotool"), arguments); }

// Returns the exit code, so that main() can print the reason and leave in one statement.
int fail(const char* why) {
    std::printf("bench_IdleMemory: %s; no figures\n", why);
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return fail("needs the harness's X11 desktop");
    TargetProcess::installDesktopEntries();
    // Has to be running before the app starts, because the app's tray icon is the first thing
    // waited for.
    TrayHost tray;
    if (!tray.isRunning()) return fail("no XEmbed tray could be started (trayer)");
    QTemporaryDir dir;
    const QString seed = dir.filePath(QStringLiteral("library.json"));
    QFile file(seed);
    if (!file.open(QIODevice::WriteOnly)) return fail("cannot write the library");
    file.write(library(1000));
    // Closing writes out what is still buffered before the demo is given the path.
    file.close();

    DemoRun demo(seed);
    if (!demo.waitUntilRunning()) return fail("the demo did not start");
    // Read only after the demo is known to run; every window, icon and memory lookup below goes by
    // this process id.
    const qint64 pid = demo.appPID();
    DesktopProbe probe;
    auto panelShown = [&] { return !probe.viewableWindowsOf(pid, panelSize).isEmpty(); };
    // Polls every 20 ms with the event loop running. The condition is tried once more after the
    // deadline, so something that turns true during the last wait still counts.
    auto waitFor = [&](auto condition, int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && !condition()) QTest::qWait(20);
        return condition();
    };
    if (!waitFor([&] { return !probe.viewableIconsOf(pid).isEmpty(); }, 15000)) return fail("no tray icon");

    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Memory Target"));
    if (!target.isReady()) return fail("the target application did not start");
    // The field must have the focus before the panel opens, as the chosen prompt is expected to
    // land in it.
    target.focus(QStringLiteral("line"));
    QTest::qWait(500);
    // This first opening serves the sign-in and the check of the library; it is not one of the
    // counted openings.
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+p")});
    if (!waitFor(panelShown, 10000)) return fail("the panel did not open");
    if (!demo.signIn()) return fail("the sign-in did not complete");
    // The library is there once a search finds one of its prompts and Return puts it in the field.
    QTest::qWait(1500);
    // Typed with 30 ms between keys, then left 400 ms before Return, so that the search has time
    // to settle on the prompt.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("prompt 500 about")});
    QTest::qWait(400);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // Seeing the prompt's text in another application proves the whole chain at once: signed in,
    // library loaded, prompt found and delivered. Without it the memory figures could belong to an
    // empty library.
    if (!waitFor([&] { return target.get(QStringLiteral("line")).first.contains(QStringLiteral("style of number 500")); }, 10000))
        return fail("the library's prompt did not arrive in the field");
    // Gives the panel up to 5 seconds to go away; the result is not checked.
    waitFor([&] { return !panelShown(); }, 5000);

    QRect frame;
    for (const auto& w : probe.windowsOf(target.pid()))
        if (w.id == target.window()) frame = w.geometry;
    // A point just inside the target window's lower left corner, 20 pixels from the left and 10
    // above the bottom. For a frame from (100, 100) to (499, 399) it is (120, 389).
    const QPoint outside(frame.left() + 20, frame.bottom() - 10);
    double after10 = 0;
    double after20 = 0;
    // The environment can only raise the number. Fewer than 20 would leave the figures after the
    // 10th and 20th closing unset.
    const int openings = qEnvironmentVariableIntValue("KESTAVINE_BENCH_OPENINGS") > 20 ? qEnvironmentVariableIntValue("KESTAVINE_BENCH_OPENINGS") : 20;
    for (int opening = 1; opening <= openings; ++opening) {
        xdotool({QStringLiteral("key"), QStringLiteral("super+shift+p")});
        // Waiting for the panel to be seen, and further down to be gone, makes sure each round is
        // a full opening and closing.
        if (!waitFor(panelShown, 5000)) return fail("the panel did not open");
        QTest::qWait(200);
        xdotool({QStringLiteral("mousemove"), QString::number(outside.x()), QString::number(outside.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        if (!waitFor([&] { return !panelShown(); }, 5000)) return fail("a press outside did not close the panel");
        QTest::qWait(200);
        // Every fifth closing is followed by 3 quiet seconds and a reading, so 20 openings give
        // four lines, at 5, 10, 15 and 20.
        if (opening % 5 == 0) {
            QTest::qWait(3000); // idle
            // Kept in a variable, so that the printed figure and the one stored for the summary
            // are the same reading.
            const double mb = statusMB(pid, "VmRSS");
            std::printf("bench_IdleMemory: after opening %d: %.1f MB resident (%.1f MB anonymous, %.1f MB of files)\n", opening,
                        mb, statusMB(pid, "RssAnon"), statusMB(pid, "RssFile"));
            if (opening == 10) after10 = mb;
            if (opening == 20) after20 = mb;
        }
    }
    // Growth is the 20th reading less the 10th, so what the first ten openings take is not counted
    // as growth. The sign is always printed.
    std::printf("bench_IdleMemory: resident memory of the running app, idle, 1,000 prompts: after the 10th opening and "
                "closing of the panel %.1f MB, after the 20th %.1f MB (growth %+.1f MB) (target: at most 60 MB, no growth)\n",
                after10, after20, after20 - after10);
    // The demo is stopped before its script is called again to clean up.
    demo.stop();
    DemoRun::run(QStringLiteral(KESTAVINE_SOURCE_DIR "/scripts/demo.sh"), {QStringLiteral("--clean")});
    return 0;
}
