// The paste's wait for the target to take the text, against bare X11 clients of our own: one
// that asks at once, late, in a second format after a refused first, never, or quits at the key stroke, a clipboard manager that asks every
// new owner at once, and the user copying something else meanwhile.
#include "support/DesktopClipboard.h"
#include "support/RealDelivery.h"
#include "support/TargetProcess.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

namespace {
// Has a line break and a character of four UTF-8 bytes, two code units in a QString, so the exact
// comparison with the pasted text notices if either is lost.
const QString prompt = QString::fromUtf8("first line\nsecond line \xF0\x9F\x98\x80");
const QString clientName = QStringLiteral("Kestavine-paste-client");
} // namespace

class tst_PasteWaits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void waitsForTheTargetToTakeThePaste_data();
    void waitsForTheTargetToTakeThePaste();

private:
    std::unique_ptr<RealDelivery> delivery;
};

void tst_PasteWaits::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    delivery = std::make_unique<RealDelivery>();
    // Fixed for all rows, which are about the clipboard path alone.
    delivery->method = InsertionMethod::clipboardPaste;
}

// The time limits carry much of the test: the lower one shows that the delivery really waited, the
// upper one that it stopped once the outcome was known.
void tst_PasteWaits::waitsForTheTargetToTakeThePaste_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<int>("userCopiesAfter"); // ms after the delivery began; -1: never
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("atLeast"); // ms the delivery takes
    QTest::addColumn<int>("atMost");
    QTest::newRow("asks at once") << "ask" << false << -1 << true << 300 << 3000;
    QTest::newRow("asks after three seconds") << "late:3000" << false << -1 << true << 3000 << 6000;
    QTest::newRow("asks again in another format") << "fallback:400" << false << -1 << true << 300 << 3000;
    // With no request at all the delivery has to give up by itself, after ten seconds at the
    // earliest.
    QTest::newRow("never asks") << "never" << false << -1 << false << 10000 << 20000;
    // Fails as well, but within three seconds: a target that is gone must not be waited for as
    // long as a silent one.
    QTest::newRow("quits at the key stroke") << "quit" << false << -1 << false << 300 << 3000;
    // The manager's early request must not pass for the target's. If it ended the wait, the
    // delivery would return before the 2000 ms at which the target asks.
    QTest::newRow("a clipboard manager asks at once") << "late:2000" << true << -1 << true << 2000 << 5000;
    // The copy at 1500 ms ends the wait, far below the ten seconds of the silent target above.
    QTest::newRow("the user copies meanwhile") << "never" << false << 1500 << false << 1500 << 4000;
}

void tst_PasteWaits::waitsForTheTargetToTakeThePaste() {
    QFETCH(QString, mode);
    QFETCH(bool, manager);
    QFETCH(int, userCopiesAfter);
    QFETCH(bool, succeeded);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);

    TargetProcess owner(TargetProcess::Kind::qt, QStringLiteral("Clipboard Owner"));
    TargetProcess client(TargetProcess::Kind::x11, QStringLiteral("target"), {}, {mode});
    QVERIFY(owner.isReady() && client.isReady());
    std::unique_ptr<TargetProcess> clipboardManager;
    if (manager) {
        clipboardManager = std::make_unique<TargetProcess>(TargetProcess::Kind::x11, QStringLiteral("manager"));
        QVERIFY(clipboardManager->isReady());
    }
    DesktopClipboard::offer(owner, DesktopClipboard::richFormats());
    DesktopClipboard::offer(owner, DesktopClipboard::primaryFormats(), QStringLiteral("primary"));
    // The manager has taken the user's copy.
    const QString userText = QString::fromUtf8(DesktopClipboard::richFormats().first().second);
    // Lines are read until the user's text turns up, so the manager has dealt with the old copy
    // before the prompt replaces it.
    while (clipboardManager && clipboardManager->nextLine(3000).value(QStringLiteral("copied")).toString() != userText)
        QVERIFY(clipboardManager->isRunning());

    std::shared_ptr<RunningApplication> application;
    QDeadlineTimer deadline(5000);
    // A client that has just started may not be listed yet; if it never is, the pointer stays null
    // and the check below fails.
    while (!application && !deadline.hasExpired()) {
        application = delivery->workspace->runningApplication(client.pid());
        if (!application) QTest::qWait(20);
    }
    QVERIFY(application);
    QCOMPARE(application->localizedName(), std::optional(clientName));
    auto target = delivery->service->applicationFallbackTarget(application);

    const DesktopClipboard::Formats newerCopy{{QStringLiteral("text/plain"), "copied meanwhile"}};
    // The timer fires in this process's own event loop, so the copy happens in time only if the
    // delivery keeps that loop running while it waits.
    if (userCopiesAfter >= 0)
        QTimer::singleShot(userCopiesAfter, [&] { owner.post(DesktopClipboard::offerCommand(newerCopy)); });
    LoopWatch watch;
    QElapsedTimer took;
    // Started after all the set-up, so the limits apply to the delivery alone.
    took.start();
    const InsertionResult result = delivery->insert(prompt, target);
    const qint64 elapsed = took.elapsed();

    QCOMPARE(result.succeeded, succeeded);
    QCOMPARE(result.message, succeeded ? QStringLiteral("Prompt pasted into %1.").arg(clientName)
                                       : QStringLiteral("%1 didn't take the pasted text. Copy instead.").arg(clientName));
    if (!succeeded) QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::unknown));
    QVERIFY2(elapsed >= atLeast && elapsed <= atMost, qPrintable(QString::number(elapsed)));
    // The owner answered the target's request while the delivery waited.
    QVERIFY2(watch.longestStallMs() < 1000, qPrintable(QString::number(watch.longestStallMs())));

    // The key stroke is reported in every row, also where the paste fails, so a failure there is
    // not a stroke that was never sent.
    QVERIFY(client.nextLine(2000).value(QStringLiteral("stroke")).toBool());
    if (succeeded) QCOMPARE(client.nextLine(2000).value(QStringLiteral("pasted")).toString(), prompt);
    if (clipboardManager) {
        // It asked for the prompt too (after copies of the user's it may have reported again).
        QString copied;
        while (copied != prompt) {
            const QJsonObject line = clipboardManager->nextLine(2000);
            // An empty object means that no further line came in time; the comparison below then
            // fails instead of the loop going on.
            if (line.isEmpty()) break;
            copied = line.value(QStringLiteral("copied")).toString();
        }
        QCOMPARE(copied, prompt);
    }

    QTest::qWait(50);
    // Whatever the outcome, the user's copy has to be back in all its formats. If the user copied
    // something newer meanwhile, that must stay and the older copy must not return over it. An
    // empty string means no differences.
    const QString clipboard = DesktopClipboard::differences("CLIPBOARD", userCopiesAfter >= 0 ? newerCopy : DesktopClipboard::richFormats());
    QVERIFY2(clipboard.isEmpty(), qPrintable(clipboard));
    // The paste goes through CLIPBOARD, so the primary selection must be as it was offered at the
    // start.
    const QString primary = DesktopClipboard::differences("PRIMARY", DesktopClipboard::primaryFormats());
    QVERIFY2(primary.isEmpty(), qPrintable(primary));
}

QTEST_MAIN(tst_PasteWaits)
#include "tst_PasteWaits.moc"
