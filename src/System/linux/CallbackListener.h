#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QLocalSocket;

// The running instance's end of the sign-in hand-off. It may listen for the whole run, so that a
// callback arriving while no sign-in waits is told so; while one waits, it passes on the one
// callback of that sign-in's scheme and state, from this user. A callback of another state is
// refused and the wait goes on, so a forged one cannot end the real sign-in.
class CallbackListener final : public QObject {
    Q_OBJECT
public:
    // How long a connected peer has to send its callback, and how long a leftover socket file
    // gets to answer before it counts as a crashed instance's.
    static constexpr std::chrono::milliseconds peerTimeLimit = std::chrono::seconds(5);
    static constexpr std::chrono::milliseconds probeWait = std::chrono::milliseconds(500);
    // A longer line is no callback.
    static constexpr qsizetype maxCallbackLength = 16 * 1024;

    explicit CallbackListener(QString socketPath, QObject* parent = nullptr);
    ~CallbackListener() override;

    // False when the socket cannot be taken (for example another instance listens).
    bool listen();
    void close();
    bool isListening() const { return m_server.isListening(); }

    // The callback a sign-in waits for: its scheme (any case) and the "state" it sent. False
    // while another sign-in waits.
    bool beginWait(const QString& callbackScheme, const QString& state);
    void endWait();
    bool isWaiting() const { return m_wait.has_value(); }

    // What the listener makes of the bytes a peer has sent so far: wait for the rest of the line,
    // drop a peer whose line is too long, or answer (and, for the waited-for callback, take it).
    struct Reading {
        enum class Outcome { incomplete, tooLong, answered } outcome = Outcome::incomplete;
        const char* reply = nullptr;
        std::optional<QString> callback;
    };
    Reading read(const QByteArray& received) const;

Q_SIGNALS:
    // The waited-for callback; the wait has ended when it is announced.
    void callbackReceived(const QString& url);

private:
    struct Wait {
        QString scheme;
        QString state;
    };
    void serve(QLocalSocket* socket);
    bool isWaitedFor(const QString& text) const;

    QString m_path;
    QLocalServer m_server;
    std::optional<Wait> m_wait;
};
