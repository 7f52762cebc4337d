#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// An HTTP proxy on 127.0.0.1 in front of a real server (an emulator) that loses answers: each
// request is passed on whole and the server's whole answer is read, and then, as scripted for
// that request, the answer is relayed, or the client's connection is closed without a byte, or
// the answer is held back until the client has given up. The server has done the work every
// time; only the client cannot know. Requests beyond the script are relayed.
class InterruptingProxy final : public QObject {
    Q_OBJECT
public:
    enum class Fate { relay, hangUp, withhold };
    Q_ENUM(Fate)

    explicit InterruptingProxy(QUrl upstream, QObject* parent = nullptr);
    // "http://127.0.0.1:<port>"
    QUrl base() const;

    QList<Fate> script;
    // The request lines ("POST /v1/...") in the order the server received them.
    QByteArrayList forwarded;
    // How many answers the server has given (relayed or not).
    int answered = 0;

private:
    void serve(class QTcpSocket* client);
    void forward(QTcpSocket* client, QByteArray request, Fate fate);

    QUrl m_upstream;
    QTcpServer m_server;
};
