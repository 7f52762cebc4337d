#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalSocket;

// The running instance's end: listens while a sign-in waits and passes on callbacks of its
// scheme that come from this user.
class CallbackListener final : public QObject {
    Q_OBJECT
public:
    // How long a connected peer has to send its callback, and how long a leftover socket file
    // gets to answer before it counts as a crashed instance's.
    static constexpr std::chrono::milliseconds peerTimeLimit = std::chrono::seconds(5);
    static constexpr std::chrono::milliseconds probeWait = std::chrono::milliseconds(500);
    // A longer line is no callback.
    static constexpr qsizetype maxCallbackLength = 16 * 1024;

    CallbackListener(QString callbackScheme, QString socketPath, QObject* parent = nullptr);
    ~CallbackListener() override;

    // False when the socket cannot be taken (for example another instance is waiting).
    bool listen();
    void close();

Q_SIGNALS:
    void callbackReceived(const QString& url);

private:
    void serve(QLocalSocket* socket);

    QString m_scheme;
    QString m_path;
    QLocalServer m_server;
};
