#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A target application for the delivery tests (tests/system/targets), driven over its stdin
// with one JSON command per line. Waiting for an answer keeps the event loop running, so this
// process can serve the clipboard meanwhile.
class TargetProcess {
public:
    // Qt (targets/DeliveryTarget.cpp), GTK 3 or GTK 4 (targets/gtk_target.py), or a bare X11
    // client (targets/X11PasteClient.cpp: `title` is its role, `arguments` its mode).
    enum class Kind { qt, gtk, gtk4, x11 };

    // Starts the target with a window title; `environment` entries are added ("NAME=value").
    TargetProcess(Kind kind, const QString& title, const QStringList& environment = {},
                  const QStringList& arguments = {});
    ~TargetProcess();
    TargetProcess(const TargetProcess&) = delete;
    TargetProcess& operator=(const TargetProcess&) = delete;

    bool isReady() const { return m_ready; }
    bool isRunning() const { return m_process->state() != QProcess::NotRunning; }
    qint32 pid() const;
    quint32 window() const { return m_window; }
    QString title() const { return m_title; }

    // Sends a command and waits up to `timeoutMs` for its answer (empty on time-out).
    QJsonObject command(QJsonObject command, int timeoutMs = 5000);
    // The next line the target prints, unasked (empty after the time-out).
    QJsonObject nextLine(int timeoutMs) { return readAnswer(timeoutMs); }
    // Sends a command without waiting; its answer is read by the next command() or dropped.
    void post(QJsonObject command);
    void focus(const QString& widget);
    void set(const QString& widget, const QString& text, int start = -1, int length = 0);
    // Text and caret (UTF-16 units) of a widget.
    std::pair<QString, int> get(const QString& widget);

    void stop();        // SIGSTOP: the application hangs
    void resume();      // SIGCONT
    void terminate();   // quits and is waited for

    // Where the built Qt target is.
    static QString qtTargetPath();
    // Desktop entries that name the Qt target "Delivery Target" and the GTK target "GTK Target",
    // in $XDG_DATA_HOME/applications (the harness's fresh one).
    static void installDesktopEntries();

private:
    QJsonObject readAnswer(int timeoutMs);

    std::unique_ptr<QProcess> m_process;
    QString m_title;
    QByteArray m_buffer;
    int m_unanswered = 0;
    bool m_ready = false;
    quint32 m_window = 0;
};
