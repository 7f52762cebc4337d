/*
 * Starts the server in a fixed order: options, seed, route modules, listening, then the event
 * loop. The seed comes before the modules because the identity routes copy the accounts when they
 * register. A seed that cannot be loaded or a port that cannot be opened ends the program with
 * exit code 1.
 */
#include "LocalCloud.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

// A local stand-in for the Google and Firebase endpoints the app calls, on 127.0.0.1 only.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    QCommandLineOption seedOption(QStringLiteral("firestore-seed"),
                                  QStringLiteral("JSON file of Firestore documents to start with."), QStringLiteral("file"));
    parser.addOption(seedOption);
    QCommandLineOption clientOption(QStringLiteral("client-id"), QStringLiteral("The Google OAuth client id to accept."),
                                    QStringLiteral("id"));
    parser.addOption(clientOption);
    parser.process(app);
    LocalCloud cloud;
    if (parser.isSet(seedOption)) {
        QString error;
        // Both loaders read the same file, and the second runs only if the first succeeded, so
        // `error` belongs to the one that failed.
        if (!loadFirestoreSeed(parser.value(seedOption), &error) || !loadAccountSeed(parser.value(seedOption), cloud, &error)) {
            QTextStream(stderr) << "localcloud: cannot load " << parser.value(seedOption) << ": " << error << Qt::endl;
            return 1;
        }
    }
    if (parser.isSet(clientOption)) cloud.googleClientID = parser.value(clientOption);
    registerGoogleRoutes(cloud);
    registerIdentityRoutes(cloud);
    registerFirestoreRoutes(cloud);
    // Routes are tried in the order they were registered, so this module's catch-all POST would
    // hide any POST route added after it.
    registerFunctionsRoutes(cloud);

    const quint16 bound = cloud.server().listen(QHostAddress::LocalHost, parser.value(portOption).toUShort());
    if (bound == 0) {
        QTextStream(stderr) << "localcloud: cannot listen on 127.0.0.1:" << parser.value(portOption) << Qt::endl;
        return 1;
    }
    // With port 0 the system picks the port, so the address is known only after listen() returns.
    // It is set before the event loop starts to deliver requests.
    cloud.setBaseAddress(QStringLiteral("http://127.0.0.1:%1").arg(bound));
    QTextStream(stdout) << "localcloud listening on 127.0.0.1:" << bound << Qt::endl;
    return QCoreApplication::exec();
}
