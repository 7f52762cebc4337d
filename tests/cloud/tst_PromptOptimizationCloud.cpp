/*
 * Sends prompts through the optimization client to the local Functions emulator, one data row per
 * prompt. A user signed up once in the Auth emulator supplies the ID token, which each row's new
 * service gets through a fake provider. The outcome column holds either the expected text or the
 * expected error description.
 */
#include "Services/Library/PromptOptimizationService.h"
#include "support/EmulatorREST.h"
#include "support/FakeIDTokenProvider.h"
#include "support/TaskOutcome.h"
#include "support/TestSupport.h"

#include <QTest>

// The optimization client against the Functions emulator's optimizePrompt callable.
class tst_PromptOptimizationCloud : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void optimize_data();
    void optimize();

private:
    EmulatorREST::User m_user;
};

void tst_PromptOptimizationCloud::initTestCase() {
    KESTAVINE_REQUIRE_EMULATOR("functions");
    KESTAVINE_REQUIRE_EMULATOR("auth");
    // The millisecond timestamp gives each run its own address, so the sign-up doesn't collide
    // with an account that an earlier run left in the emulator.
    m_user = EmulatorREST::signUp(QStringLiteral("optimizer-%1@example.com").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(!m_user.idToken.isEmpty());
}

void tst_PromptOptimizationCloud::optimize_data() {
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("rewritten and trimmed") << "\n  Write a haiku about {{topic}}  \n" << "Optimized: Write a haiku about {{topic}}";
    QTest::newRow("empty answer") << "empty" << "AI optimization did not return prompt text.";
    QTest::newRow("error with its message") << "fail" << "The prompt could not be optimized.";
}

void tst_PromptOptimizationCloud::optimize() {
    QFETCH(QString, prompt);
    QFETCH(QString, outcome);
    Endpoints endpoints;
    endpoints.functions = QUrl(QStringLiteral("http://") + TestSupport::emulatorHost(QStringLiteral("functions")));
    PromptOptimizationService service(endpoints, QStringLiteral("demo-test"), std::make_shared<FakeIDTokenProvider>(m_user.idToken));
    const auto result = runToEnd(service.optimize(prompt));
    // An error wins over a value. A result with neither becomes an empty string, which matches no
    // row and so fails.
    QCOMPARE(result->error ? describeError(result->error) : result->value.value_or(QString()), outcome);
}

QTEST_GUILESS_MAIN(tst_PromptOptimizationCloud)
#include "tst_PromptOptimizationCloud.moc"
