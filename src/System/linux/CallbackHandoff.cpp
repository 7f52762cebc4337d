#include "System/linux/CallbackHandoff.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {
std::optional<QString> callbackArgument(int argc, char** argv) {
    if (argc != 2 || !argv[1] || argv[1][0] == '-') return std::nullopt;
    const QString text = QString::fromLocal8Bit(argv[1]);
    const QUrl url(text, QUrl::StrictMode);
    // A one-letter scheme would be a drive-like path, not a callback.
    if (!url.isValid() || url.scheme().size() < 2) return std::nullopt;
    return text;
}
} // namespace

QString CallbackHandoff::socketPath() {
    // RuntimeLocation checks that the directory is this user's and 0700.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QStringLiteral("/tmp");
    return dir + QStringLiteral("/com.kestavine.Kestavine.callback");
}

std::optional<int> CallbackHandoff::handOffIfRequested(int argc, char** argv) {
    const auto url = callbackArgument(argc, argv);
    if (!url) return std::nullopt;
    QCoreApplication app(argc, argv);
    return sendCallback(*url, socketPath());
}

int CallbackHandoff::sendCallback(const QString& url, const QString& path) {
    QTextStream err(stderr);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(clientWaits.connect.count()))) {
        err << "Kestavine isn't running, so this sign-in can't be completed. Start Kestavine and sign in again."
            << Qt::endl;
        return 1;
    }
    socket.write(url.toUtf8() + '\n');
    socket.waitForBytesWritten(int(clientWaits.write.count()));
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(int(clientWaits.answer.count()))) reply += socket.readAll();
    socket.disconnectFromServer();
    if (reply.trimmed() == "accepted") return 0;
    err << "Kestavine isn't waiting for this sign-in. Start the sign-in again from Kestavine." << Qt::endl;
    return 1;
}
