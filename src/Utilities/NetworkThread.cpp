#include "Utilities/NetworkThread.h"

#include <QNetworkReply>

NetworkThread::NetworkThread() : m_context(new QObject) {
    m_thread.setObjectName(QStringLiteral("network"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context, [this] { m_network = new QNetworkAccessManager(m_context); }, Qt::BlockingQueuedConnection);
}

NetworkThread::~NetworkThread() {
    // Every reply still waiting ends as aborted, so that its task finishes; then the manager goes
    // on its own thread.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) reply->abort();
            delete m_network;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}
