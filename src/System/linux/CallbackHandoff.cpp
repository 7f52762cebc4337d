/*
 * Carries a sign-in callback from a freshly started process to the running instance.
 * handOffIfRequested() recognises the URL on the command line, finds the socket in the private
 * runtime folder and lets sendCallback() connect, check who listens, send one line and read one
 * line back. Each step that fails yields a text for the user, which ends up on stderr with exit
 * status 1.
 */
#include "System/linux/CallbackHandoff.h"

#include "System/linux/LocalPeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTextStream>
#include <QUrl>

#include <sys/stat.h>

std::optional<QString> CallbackHandoff::callbackArgument(int argc, char** argv) {
    // Only a lone argument qualifies, and a leading '-' marks an option, so ordinary starts of the
    // program go on as usual.
    if (argc != 2 || !argv[1] || argv[1][0] == '-') return std::nullopt;
    const QString text = QString::fromLocal8Bit(argv[1]);
    const QUrl url(text, QUrl::StrictMode);
    // A one-letter scheme would be a drive-like path, not a callback.
    if (!url.isValid() || url.scheme().size() < 2) return std::nullopt;
    return text;
}

bool CallbackHandoff::isPrivateDirectory(const QString& directory, uid_t user) {
    if (!directory.startsWith(QLatin1Char('/'))) return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(directory).constData(), &st) != 0) return false;
    // The mask leaves only the permission bits: 0750 is refused because the group can enter, while
    // 01700 passes since its sticky bit is masked out.
    return S_ISDIR(st.st_mode) && st.st_uid == user && (st.st_mode & 0777) == 0700;
}

std::optional<QString> CallbackHandoff::socketPath(QString* whyNot) {
    const QString directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!isPrivateDirectory(directory, getuid())) {
        if (whyNot)
            *whyNot = QStringLiteral("Kestavine needs a private runtime folder to receive the sign-in from your browser, "
                                     "and XDG_RUNTIME_DIR names none. Log in to a desktop session, or set "
                                     "XDG_RUNTIME_DIR to a folder of yours with mode 0700.");
        return std::nullopt;
    }
    return directory + QStringLiteral("/com.kestavine.Kestavine.callback");
}

std::optional<int> CallbackHandoff::handOffIfRequested(int argc, char** argv) {
    const auto url = callbackArgument(argc, argv);
    if (!url) return std::nullopt;
    // Created only once a URL was found: Qt allows one application object at a time, and on an
    // ordinary start main() still needs to make its own.
    QCoreApplication app(argc, argv);
    QString problem;
    const auto path = socketPath(&problem);
    if (path) {
        const auto failure = sendCallback(*url, *path);
        if (!failure) return 0;
        problem = *failure;
    }
    QTextStream(stderr) << problem << Qt::endl;
    return 1;
}

std::optional<QString> CallbackHandoff::sendCallback(const QString& url, const QString& path, uid_t listener) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(int(clientWaits.connect.count())))
        return QStringLiteral("Kestavine isn't running, so this sign-in can't be completed. Start Kestavine and sign in again.");
    // The code goes to no one but this user's own instance.
    if (localPeerUser(socket.socketDescriptor()) != listener) {
        socket.abort();
        return QStringLiteral("The program that answered for Kestavine isn't yours, so the sign-in wasn't passed on.");
    }
    socket.write(url.toUtf8() + '\n');
    socket.waitForBytesWritten(int(clientWaits.write.count()));
    // The answer may come in pieces, so reading goes on until a newline. The time limit applies to
    // each wait for more bytes, not to the whole answer.
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(int(clientWaits.answer.count()))) reply += socket.readAll();
    socket.disconnectFromServer();
    reply = reply.trimmed();
    if (reply == acceptedReply) return std::nullopt;
    if (reply == notWaitingReply) return QStringLiteral("Kestavine isn't waiting for a sign-in.");
    return QStringLiteral("Kestavine isn't waiting for this sign-in. Start the sign-in again from Kestavine.");
}
