/*
 * Runs the demo script as a child process and follows it from outside. The constructor writes a
 * browser wrapper into the temporary folder, names it in BROWSER and starts the script.
 * waitUntilRunning() then reads the process ids from the script's output; signIn() needs the app's
 * id, so it comes after that. The sign-in counts as done once the keyring holds a session.
 */
#include "support/DemoRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

namespace {
QString browserScript() { return QStringLiteral(KESTAVINE_SOURCE_DIR "/tests/system/tools/fake_browser.py"); }

// The session's own values of the variables the demo changes for the app, as `env` arguments:
// the ones to leave out first, then the ones to set.
QString sessionEnvironment() {
    QStringList unset, set;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_DIRS"}) {
        // With only XDG_CONFIG_HOME=/c set, the result is "-u XDG_DATA_HOME -u XDG_RUNTIME_DIR -u
        // XDG_DATA_DIRS XDG_CONFIG_HOME='/c'".
        if (qEnvironmentVariableIsSet(name)) set.append(QStringLiteral("%1='%2'").arg(QLatin1String(name), qEnvironmentVariable(name)));
        else unset.append(QStringLiteral("-u %1").arg(QLatin1String(name)));
    }
    // The order matters: `env` stops reading options at the first assignment, so a later -u would
    // be taken as the command to run.
    return (unset + set).join(QLatin1Char(' '));
}
} // namespace

DemoRun::DemoRun(const QString& library) {
    const QString browser = m_dir.filePath(QStringLiteral("browser"));
    QFile script(browser);
    if (script.open(QIODevice::WriteOnly)) {
        // The session's values are written into the wrapper as text now, because a browser started
        // from the demo inherits the demo's changed ones. The three values go in with a single
        // arg() call, so a "%1" inside one of them is not replaced again.
        script.write(QStringLiteral("#!/bin/sh\nexec env %1 FAKE_BROWSER_LOG='%2' /usr/bin/python3 '%3' \"$1\"\n")
                         .arg(sessionEnvironment(), m_dir.filePath(QStringLiteral("browser.log")), browserScript())
                         .toUtf8());
        // Closing flushes the text, so the file is complete before the script can run it.
        script.close();
        QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTAVINE_BUILD_DIR"), QStringLiteral(KESTAVINE_BINARY_DIR));
    env.insert(QStringLiteral("BROWSER"), browser);
    if (!library.isEmpty()) env.insert(QStringLiteral("KESTAVINE_DEMO_LIBRARY"), library);
    m_script.setProcessEnvironment(env);
    // Errors go straight to the test's own stderr, while stdout stays readable for
    // waitUntilRunning().
    m_script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_script.start(QStringLiteral(KESTAVINE_SOURCE_DIR "/scripts/demo.sh"), {});
}

// The script is stopped before the members go, as the temporary folder with its browser wrapper is
// removed with them.
DemoRun::~DemoRun() { stop(); }

bool DemoRun::waitUntilRunning(int timeoutMs) {
    static const QRegularExpression running(QStringLiteral("running \\(pid (\\d+), localcloud pid (\\d+)\\)"));
    QDeadlineTimer deadline(timeoutMs);
    // Ends early when the script exits, so a failed start does not use up the whole timeout. After
    // a success a further call returns true at once.
    while (!deadline.hasExpired() && m_appPID == 0 && m_script.state() != QProcess::NotRunning) {
        QTest::qWait(50);
        // Output may arrive in pieces, so it is collected and the whole text is matched again.
        // "running (pid 41, localcloud pid 40)" gives app 41 and cloud 40.
        m_output += m_script.readAllStandardOutput();
        const auto match = running.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_appPID = match.captured(1).toLongLong();
            m_cloudPID = match.captured(2).toLongLong();
        }
    }
    return m_appPID > 0;
}

bool DemoRun::signIn(int timeoutMs) {
    if (!run(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(KESTAVINE_SOURCE_DIR "/tests/system/tools/accessible_press.py"), QString::number(m_appPID),
              QStringLiteral("Sign In with Google")}))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The press only starts the sign-in; the session is stored later by other processes, hence
        // the polling.
        if (!storedSession(QStringLiteral("Kestavine Demo")).isEmpty()) return true;
        QTest::qWait(200);
    }
    return false;
}

QByteArray DemoRun::browserLog() const {
    QFile log(m_dir.filePath(QStringLiteral("browser.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

bool DemoRun::stop() {
    // A script that has already ended counts as stopped, so the destructor may follow an explicit
    // stop().
    if (m_script.state() == QProcess::NotRunning) return true;
    m_script.terminate();
    return m_script.waitForFinished(15000);
}

bool DemoRun::run(const QString& program, const QStringList& arguments, QByteArray* output, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) return false;
    QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(5);
    // The output is handed over even when the program failed or ran out of time; the return value
    // tells the difference. A program still running here is killed by QProcess's destructor.
    if (output) *output = process.readAllStandardOutput();
    return process.state() == QProcess::NotRunning && process.exitCode() == 0;
}

QByteArray DemoRun::storedSession(const QString& service) {
    QByteArray session;
    // The result of run() can be ignored: a lookup that prints nothing leaves the session empty,
    // which is the answer for "none".
    run(QStringLiteral("secret-tool"),
        {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), QStringLiteral("kestavine.oauthSession")},
        &session);
    return session;
}
