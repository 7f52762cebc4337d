/*
 * Runs the share gate of an AppState built by the fixture and reads back its key, with time moved
 * by hand. A test first sets how long a share takes, then starts one; settle() lets the started
 * task run up to its wait, and advance() lets that wait run out. Between the two the share is in
 * progress, which is when the key and the refusals are checked. What reached the library is read
 * from its list of shares.
 */
#include "support/AppStateFixture.h"

#include <QTest>

// One share at a time for the whole application: the key of the share in progress, the dropped
// second request, and the clearing that leaves a newer key alone.
class tst_ShareGate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
    void secondShareWhileOneRunsIsDropped();
    void keyIsClearedAfterSuccessAndFailure_data();
    void keyIsClearedAfterSuccessAndFailure();
    void lateFinishLeavesNewerKey();
};

namespace {
// The ids of these three items are the second halves of the keys expected below, such as
// "prompt:p1", so a changed id has to be changed there too.
PromptItem prompt() { return PromptItem{QStringLiteral("p1"), QStringLiteral("Letter"), QStringLiteral("Dear"), QStringLiteral("c1"), 0, std::nullopt}; }
SkillItem skill() { return SkillItem{QStringLiteral("s1"), QStringLiteral("Review"), QStringLiteral("Check"), std::nullopt, 0, std::nullopt}; }
PromptCategory category() { return PromptCategory{QStringLiteral("c1"), QStringLiteral("Mail"), std::nullopt, 0, std::nullopt}; }
} // namespace

// "key" is what the gate holds while sharing and "shared" is what the library records; the two are
// compared separately although they are equal in these rows.
void tst_ShareGate::keys_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shared");
    QTest::newRow("prompt") << "prompt" << "prompt:p1" << "prompt:p1";
    QTest::newRow("skill") << "skill" << "skill:s1" << "skill:s1";
    QTest::newRow("category") << "category" << "category:c1" << "category:c1";
}

void tst_ShareGate::keys() {
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, shared);
    AppStateFixture f;
    f.library->shareDelay = std::chrono::milliseconds(300);
    AppState& state = f.make();
    f.signIn();
    ShareGate& gate = state.shareGate();
    // Stays false when no branch below matches, so a misspelt kind in a row fails at once instead
    // of passing without a share.
    bool started = false;
    if (kind == QLatin1String("prompt")) started = gate.sharePrompt(prompt());
    if (kind == QLatin1String("skill")) started = gate.shareSkill(skill());
    if (kind == QLatin1String("category")) started = gate.shareCategory(category());
    QVERIFY(started);
    // Set at once, before the task has run.
    QCOMPARE(gate.sharingTargetID(), std::optional<QString>(key));
    QVERIFY(gate.isSharing(key));
    f.settle();
    // The library notes a share when it begins, so it is listed here while the 300 ms are still
    // running.
    QCOMPARE(f.library->shares, QStringList{shared});
    f.advance(300);
    QVERIFY(!gate.isSharing());
    QVERIFY(state.shareConfirmation());
}

void tst_ShareGate::secondShareWhileOneRunsIsDropped() {
    AppStateFixture f;
    f.library->shareDelay = std::chrono::milliseconds(1000);
    AppState& state = f.make();
    f.signIn();
    ShareGate& gate = state.shareGate();
    QVERIFY(gate.sharePrompt(prompt()));
    f.settle();
    // Another item, and the same one again: neither starts nor changes the key.
    QVERIFY(!gate.shareSkill(skill()));
    QVERIFY(!gate.sharePrompt(prompt()));
    int ran = 0;
    // The task only counts its runs. A refused task must not run later either, so the count is
    // read after settle() and not just after the call.
    QVERIFY(!gate.beginSharing(QStringLiteral("category:c1"), [&ran]() -> QCoro::Task<> {
        ++ran;
        co_return;
    }));
    f.settle();
    QCOMPARE(ran, 0);
    QCOMPARE(gate.sharingTargetID(), std::optional<QString>(QStringLiteral("prompt:p1")));
    QCOMPARE(f.library->shares, QStringList{QStringLiteral("prompt:p1")});
    f.advance(1000);
    QVERIFY(!gate.isSharing());
    // Once it ended, the next one starts.
    QVERIFY(gate.shareSkill(skill()));
    f.advance(1000);
    QCOMPARE(f.library->shares, (QStringList{QStringLiteral("prompt:p1"), QStringLiteral("skill:s1")}));
}

void tst_ShareGate::keyIsClearedAfterSuccessAndFailure_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("succeeded");
    QTest::newRow("link made") << false << true;
    QTest::newRow("link failed") << true << false;
}

void tst_ShareGate::keyIsClearedAfterSuccessAndFailure() {
    QFETCH(bool, fails);
    QFETCH(bool, succeeded);
    AppStateFixture f;
    if (fails) f.library->shareError = QStringLiteral("Firestore returned HTTP 503.");
    f.library->shareDelay = std::chrono::milliseconds(200);
    AppState& state = f.make();
    f.signIn();
    QVERIFY(state.shareGate().sharePrompt(prompt()));
    // Without a settle() before it, this one call has to start the task and also carry it past its
    // 200 ms.
    f.advance(200);
    QVERIFY(!state.shareGate().isSharing());
    // Success and failure both leave a result; checking for it first ends the test before the next
    // line dereferences a missing one.
    QVERIFY(state.lastInsertionResult());
    QCOMPARE(state.lastInsertionResult()->succeeded, succeeded);
}

void tst_ShareGate::lateFinishLeavesNewerKey() {
    AppStateFixture f;
    AppState& state = f.make();
    // No sign-in here: both tasks only sleep and never ask the library to share.
    ShareGate& gate = state.shareGate();
    auto sleeper = f.time;
    QVERIFY(gate.beginSharing(QStringLiteral("prompt:old"), [sleeper]() -> QCoro::Task<> {
        QCoro::Task<> waiting = sleeper->sleep(std::chrono::milliseconds(1000));
        co_await waiting;
    }));
    f.settle();
    // The key is taken over while the first share still runs; the first one's end must not clear it.
    gate.sharingTargetID = std::nullopt;
    // Accepted although the first task still sleeps, because the gate goes by its key and not by
    // the tasks that are running.
    QVERIFY(gate.beginSharing(QStringLiteral("prompt:new"), [sleeper]() -> QCoro::Task<> {
        QCoro::Task<> waiting = sleeper->sleep(std::chrono::milliseconds(3000));
        co_await waiting;
    }));
    // Both sleeps began at 0. At 1500 the old task has ended (1000) and the new one (3000) has
    // not, so the new key must still stand; 2000 more makes 3500, past the new task's end, and the
    // key goes.
    f.advance(1500);
    QCOMPARE(gate.sharingTargetID(), std::optional<QString>(QStringLiteral("prompt:new")));
    f.advance(2000);
    QVERIFY(!gate.isSharing());
}

QTEST_MAIN(tst_ShareGate)
#include "tst_ShareGate.moc"
