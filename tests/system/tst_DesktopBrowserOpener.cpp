// The desktop's browser through xdg-open, with a stand-in xdg-open first on PATH: one that finds
// no browser, one that hands the page over, one that keeps a browser in the foreground.
#include "System/linux/DesktopBrowserOpener.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

class tst_DesktopBrowserOpener : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsABrowserThatCannotShowThePage_data();
    void reportsABrowserThatCannotShowThePage();
};

void tst_DesktopBrowserOpener::reportsABrowserThatCannotShowThePage_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("failed");
    // xdg-open's own status when no tool or browser could be found, or the action failed.
    QTest::newRow("no browser") << "exit 3" << true;
    QTest::newRow("the action failed") << "exit 4" << true;
    QTest::newRow("handed to the browser") << "exit 0" << false;
    QTest::newRow("a browser in the foreground") << "sleep 1; exit 0" << false;
}

void tst_DesktopBrowserOpener::reportsABrowserThatCannotShowThePage() {
    QFETCH(QString, script);
    QFETCH(bool, failed);
    const QString dir = TestSupport::freshDirectory();
    const QString seen = dir + QStringLiteral("/seen");
    QFile stub(dir + QStringLiteral("/xdg-open"));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n").arg(seen, script).toUtf8());
    stub.close();
    QFile::setPermissions(stub.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.toUtf8() + ':' + path);

    DesktopBrowserOpener opener;
    int failures = 0;
    const QUrl page(QStringLiteral("http://127.0.0.1:9/o/oauth2/v2/auth?client_id=c&state=a+b&x=%26"));
    QVERIFY(opener.openWatched(page, [&failures] { ++failures; }));
    QTRY_VERIFY(QFile::exists(seen));
    QTest::qWait(1500);
    qputenv("PATH", path);
    QCOMPARE(failures, failed ? 1 : 0);
    // The address reaches xdg-open as one argument, as it was.
    QFile argument(seen);
    QVERIFY(argument.open(QIODevice::ReadOnly));
    QCOMPARE(QUrl(QString::fromUtf8(argument.readAll())), page);
}

QTEST_GUILESS_MAIN(tst_DesktopBrowserOpener)
#include "tst_DesktopBrowserOpener.moc"
