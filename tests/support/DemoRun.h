#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The README's demo command (scripts/demo.sh) run as a newcomer runs it, with a stand-in for the
// browser of the user's session (tests/system/tools/fake_browser.py, in the session's own
// environment): it loads the sign-in page it is given and hands the redirect to the desktop.
class DemoRun {
public:
    // `library`: the seed localcloud starts with in place of the demo library (empty: the demo's).
    explicit DemoRun(const QString& library = {});
    ~DemoRun();
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    // Waits until the script says the app runs; false when it did not within the time.
    bool waitUntilRunning(int timeoutMs = 60000);
    qint64 appPID() const { return m_appPID; }
    qint64 cloudPID() const { return m_cloudPID; }
    QByteArray output() const { return m_output; }

    // Presses the open panel's "Sign In with Google" through the accessibility interface and waits
    // for the session in the demo's keyring entry; false when it did not come.
    bool signIn(int timeoutMs = 15000);
    QByteArray browserLog() const;

    // Stops the script (as Ctrl+C does) and waits for it.
    bool stop();

    // A program run to its end while the event loop turns; its output when asked.
    static bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr, int timeoutMs = 15000);
    // The stored session of a keyring service ("Kestavine Demo", "Kestavine"); empty when none.
    static QByteArray storedSession(const QString& service);

private:
    QTemporaryDir m_dir;
    QProcess m_script;
    QByteArray m_output;
    qint64 m_appPID = 0;
    qint64 m_cloudPID = 0;
};
