#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

// The browser hands a sign-in callback URL to a new start of the executable (the registered
// scheme handler); that process passes it to the running instance over a local socket in
// $XDG_RUNTIME_DIR and exits. The URL carries an authorization code: it is never printed.
namespace CallbackHandoff {
QString socketPath();

// When the command line is one callback URL, hands it over and returns the exit status; call it
// first in main(), before anything else starts.
std::optional<int> handOffIfRequested(int argc, char** argv);

// The client side, for a given socket: 0 when the running instance took the URL; otherwise
// prints why to stderr and returns 1.
int sendCallback(const QString& url, const QString& socketPath);
} // namespace CallbackHandoff

// The running instance's end: listens while a sign-in waits and passes on callbacks of its
// scheme that come from this user.
class CallbackListener final : public QObject {
    Q_OBJECT
public:
    CallbackListener(QString callbackScheme, QString socketPath, QObject* parent = nullptr);
    ~CallbackListener() override;

    // False when the socket cannot be taken (for example another instance is waiting).
    bool listen();
    void close();

Q_SIGNALS:
    void callbackReceived(const QString& url);

private:
    void serve(class QLocalSocket* socket);

    QString m_scheme;
    QString m_path;
    QLocalServer m_server;
};
