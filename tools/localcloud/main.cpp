#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QTextStream>

// A local stand-in for the Google and Firebase endpoints the app calls, on 127.0.0.1 only.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    quint16 port = 0;
    const int portIndex = args.indexOf(QStringLiteral("--port"));
    if (portIndex >= 0 && portIndex + 1 < args.size()) port = args.at(portIndex + 1).toUShort();

    QHttpServer server;
    server.route(QStringLiteral("/"), [] { return QStringLiteral("Ok"); });
    const quint16 bound = server.listen(QHostAddress::LocalHost, port);
    if (bound == 0) {
        QTextStream(stderr) << "localcloud: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "localcloud listening on 127.0.0.1:" << bound << Qt::endl;
    return QCoreApplication::exec();
}
