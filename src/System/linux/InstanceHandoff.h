#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One instance per user: the first start listens on a local socket in $XDG_RUNTIME_DIR (beside
// the sign-in hand-off's); a later start hands over to it, which the running instance takes as
// an activation (as a launcher would activate the running application), and exits before it
// shows a tray icon or grabs the shortcut.
class InstanceHandoff final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first,      // this process is the instance; it listens
        handedOver, // a running instance took the start: exit with status 0
        unanswered, // a running instance took the connection but did not answer: exit with status 1
    };

    explicit InstanceHandoff(QString socketPath, QObject* parent = nullptr);
    ~InstanceHandoff() override;

    // Next to the sign-in hand-off's socket; empty without a private runtime folder.
    static QString defaultSocketPath();

    // Hands over to a running instance, or becomes the instance. A socket that cannot be taken
    // (no runtime directory) leaves this start running alone, as it would without the check.
    Claim claim();
    bool isListening() const { return m_server.isListening(); }

    // What the running instance makes of the bytes a later start has sent so far.
    enum class Request { incomplete, activation, refused };
    static Request read(const QByteArray& received);

Q_SIGNALS:
    // A later start of this user handed over.
    void activationRequested();

private:
    enum class Attempt { handedOver, unanswered, noInstance };
    Attempt handOver();
    void serve(class QLocalSocket* socket);

    QString m_path;
    QLocalServer m_server;
};
