/*
 * Runs the screenshot program as a separate process and judges it from outside, by its exit code,
 * its output streams and the files it leaves. Both tests go through run(), which gathers the exit
 * code and streams into a Run, and both work in a fresh directory, so the pictures they count come
 * from that run. The seed test takes its rows from the slot of the same name ending in _data,
 * which Qt Test calls first.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

// The README's picture program still runs over the views as they are: every picture it is known
// for comes out at the panel's size, and a seed it cannot use fails the run instead of writing
// pictures of an empty library.
class tst_Screenshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesEveryPicture();
    void refusesASeedItCannotUse_data();
    void refusesASeedItCannotUse();
};

namespace {
struct Run {
    // -1 stands for a run without a normal exit: the program did not start, timed out or crashed.
    // It differs from both codes the tests expect, 0 and 1.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(KESTAVINE_SCREENSHOTS_PROGRAM), arguments);
    Run result;
    // Waits two minutes at most. The second wait, after kill(), lets the process end before the
    // QProcess is destroyed; partial output is dropped.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
} // namespace

void tst_Screenshots::writesEveryPicture() {
    const QString directory = TestSupport::freshDirectory();
    const Run result = run({directory});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // The README shows these by name.
    const QStringList names{QStringLiteral("picker-search"),  QStringLiteral("picker-variable-form"), QStringLiteral("picker-sign-in"),
                            QStringLiteral("library"),        QStringLiteral("library-category"),     QStringLiteral("settings")};
    for (const QString& name : names) {
        const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
        QVERIFY2(QFile(path).size() > 0, qPrintable(path));
        QVERIFY2(result.out.contains(path.toUtf8()), result.out.constData());
        QCOMPARE(QImage(path).size(), QSize(520, 640));
    }
    // An extra file fails here too, so a new picture needs its name in the list above.
    QCOMPARE(QDir(directory).entryList(QDir::Files).size(), names.size());
}

void tst_Screenshots::refusesASeedItCannotUse_data() {
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("missing") << QByteArray() << QByteArray("cannot read");
    QTest::newRow("not JSON") << QByteArray("{\"accounts\": [") << QByteArray("cannot read");
    QTest::newRow("no account") << QByteArray(R"({"documents": []})") << QByteArray("no account");
    QTest::newRow("no prompt of the account")
        << QByteArray(R"({"accounts": [{"email": "ada@example.com", "localId": "demo-user"}], "documents": [)"
                      R"({"path": "artifacts/a/users/someone-else/prompts/p1", "fields": {"title": {"stringValue": "T"}}}]})")
        << QByteArray("no prompt of ada@example.com");
}

void tst_Screenshots::refusesASeedItCannotUse() {
    QFETCH(QByteArray, seed);
    QFETCH(QByteArray, message);
    const QDir directory(TestSupport::freshDirectory());
    const QString seedPath = directory.filePath(QStringLiteral("seed.json"));
    // An empty seed writes no file, which is the "missing" row. Otherwise the QFile closes at the
    // end of this block, which flushes the seed before the program reads it.
    if (!seed.isEmpty()) {
        QFile file(seedPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(seed);
    }
    const QString pictures = directory.filePath(QStringLiteral("pictures"));
    const Run result = run({QStringLiteral("--library"), seedPath, pictures});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(message), result.err.constData());
    // A folder that was never made also lists as empty.
    QVERIFY(QDir(pictures).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(tst_Screenshots)
#include "tst_Screenshots.moc"
