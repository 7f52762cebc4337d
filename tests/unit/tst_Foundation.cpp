/*
 * Checks small building blocks: an observable value, a settings store kept in a JSON file, a task
 * started from the event loop, a clock moved by hand and a loop split over threads. The tests
 * share no fields; the settings tests prove persistence by opening a second UserDefaults on the
 * same path. The clock and pool tests fix their order with virtual time and semaphores instead of
 * real delays, and the test that resizes the global thread pool puts the old size back.
 */
#include "Services/Local/UserDefaults.h"
#include "Utilities/MainTask.h"
#include "Utilities/ParallelChunks.h"
#include "Utilities/Published.h"
#include "Utilities/VirtualTime.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

class tst_Foundation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishedAnnouncesBeforeStoring();
    void publishedAnnouncesEqualValuesAndUnsubscribes();
    void userDefaultsRoundTripsTypes();
    void userDefaultsKeepsDataApartFromStrings();
    void userDefaultsSurvivesGarbageFile();
    void mainTaskStartsAfterCurrentCall();
    void virtualTimeEndsSleepsInOrder();
    void parallelChunksRunEachChunkOnce_data();
    void parallelChunksRunEachChunkOnce();
    void parallelChunksRethrowAfterAllAreDone();
};

// Subscribing calls back at once with the current value, so seen starts with (1, 1). Assigning 2
// then adds (2, 1): the argument is the new value while get() still returns the old one.
void tst_Foundation::publishedAnnouncesBeforeStoring() {
    ObservableObject owner;
    Published<int> value(&owner, 1);
    QSignalSpy willChange(&owner, &ObservableObject::objectWillChange);
    QList<std::pair<int, int>> seen; // (argument, value read during the announcement)
    auto sub = value.subscribe([&](const int& v) { seen.append({v, value.get()}); });
    QCOMPARE(seen, (QList<std::pair<int, int>>{{1, 1}}));
    value = 2;
    QCOMPARE(seen.last(), std::make_pair(2, 1));
    QCOMPARE(value.get(), 2);
    QCOMPARE(willChange.count(), 1);
}

// Equal values are not filtered out: one call comes from subscribing and one from storing "a"
// again, hence 2. The subscription ends with the scope of sub, so storing "b" leaves the count
// alone.
void tst_Foundation::publishedAnnouncesEqualValuesAndUnsubscribes() {
    Published<QString> value(QStringLiteral("a"));
    int calls = 0;
    {
        auto sub = value.subscribe([&](const QString&) { ++calls; });
        value = QStringLiteral("a");
        QCOMPARE(calls, 2);
    }
    value = QStringLiteral("b");
    QCOMPARE(calls, 2);
}

void tst_Foundation::userDefaultsRoundTripsTypes() {
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/sub/defaults.json");
    {
        // The inner scope closes this store before another one reads the path. The test does not
        // make the directory sub itself.
        UserDefaults d(path);
        d.set(QStringLiteral("b"), true);
        // This is 2^53 + 1, which a double cannot hold: stored as a plain JSON double it would
        // come back as 9007199254740992.
        d.set(QStringLiteral("i"), qint64(9007199254740993));
        d.set(QStringLiteral("f"), 0.25);
        d.set(QStringLiteral("s"), QStringLiteral("text"));
        // The length is given because the first byte is zero, where a C string would end.
        d.set(QStringLiteral("d"), QByteArray("\x00\x01{}", 4));
    }
    UserDefaults d(path);
    QCOMPARE(d.boolValue(QStringLiteral("b")), std::optional<bool>(true));
    QCOMPARE(d.integerValue(QStringLiteral("i")), std::optional<qint64>(9007199254740993));
    QCOMPARE(d.doubleValue(QStringLiteral("f")), std::optional<double>(0.25));
    QCOMPARE(d.stringValue(QStringLiteral("s")), std::optional<QString>(QStringLiteral("text")));
    QCOMPARE(d.dataValue(QStringLiteral("d")), std::optional<QByteArray>(QByteArray("\x00\x01{}", 4)));
    // Asking for another type than the stored one gives an empty optional, not a converted value.
    QVERIFY(!d.boolValue(QStringLiteral("s")));
    d.remove(QStringLiteral("s"));
    // Read through a second store while d is still open, so the removal must not wait for d's
    // destructor.
    QVERIFY(!UserDefaults(path).contains(QStringLiteral("s")));
}

void tst_Foundation::userDefaultsKeepsDataApartFromStrings() {
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/defaults.json");
    UserDefaults d(path);
    // The same four characters are stored as text and as bytes. They are also well-formed Base64,
    // so telling the types apart by trying to decode would take the string for data.
    d.set(QStringLiteral("s"), QStringLiteral("AAEC"));
    d.set(QStringLiteral("d"), QByteArray("AAEC"));
    UserDefaults again(path);
    QVERIFY(again.stringValue(QStringLiteral("s")));
    QVERIFY(!again.dataValue(QStringLiteral("s")));
    QCOMPARE(again.dataValue(QStringLiteral("d")), std::optional<QByteArray>(QByteArray("AAEC")));
}

void tst_Foundation::userDefaultsSurvivesGarbageFile() {
    const QString path = TestSupport::freshDirectory() + QStringLiteral("/defaults.json");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xff\xfe{not json");
    f.close();
    UserDefaults d(path);
    QVERIFY(!d.contains(QStringLiteral("x")));
    d.set(QStringLiteral("x"), false);
    // A stored false must stay different from a missing key, which would give an empty optional.
    QCOMPARE(UserDefaults(path).boolValue(QStringLiteral("x")), std::optional<bool>(false));
}

void tst_Foundation::mainTaskStartsAfterCurrentCall() {
    QStringList order;
    startMainTask(this, [&]() -> QCoro::Task<> {
        order << QStringLiteral("task");
        co_return;
    });
    order << QStringLiteral("caller");
    // Spins the event loop until the task has run, which also keeps order alive for the reference
    // the task holds.
    QTRY_COMPARE(order, (QStringList{QStringLiteral("caller"), QStringLiteral("task")}));
}

void tst_Foundation::virtualTimeEndsSleepsInOrder() {
    VirtualTime time;
    QStringList order;
    // The closure needs a name that outlives both sleeps, because a resumed coroutine still
    // reaches its captures through it. The parameters are taken by value and live in the coroutine
    // itself.
    auto sleeper = [&](int ms, QString name) -> QCoro::Task<> {
        co_await time.sleep(std::chrono::milliseconds(ms));
        order << name;
    };
    auto a = sleeper(300, QStringLiteral("a"));
    auto b = sleeper(100, QStringLiteral("b"));
    time.advance(std::chrono::milliseconds(99));
    QVERIFY(order.isEmpty());
    // One step from 99 to 300 passes both deadlines, so the order must come from the deadlines
    // (100, then 300) and not from which sleep began first.
    time.advance(std::chrono::milliseconds(201));
    QCOMPARE(order, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(time.pendingSleeps(), 0);
}

void tst_Foundation::parallelChunksRunEachChunkOnce_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("poolBusy");
    QTest::newRow("one thread") << 1 << false;
    QTest::newRow("eight threads") << 8 << false;
    // Every thread of the pool taken: the caller does all the chunks itself.
    QTest::newRow("pool busy") << 4 << true;
}

// Every index of the range is visited exactly once, whoever takes its chunk.
void tst_Foundation::parallelChunksRunEachChunkOnce() {
    QFETCH(int, threads);
    QFETCH(bool, poolBusy);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    QSemaphore release, started;
    if (poolBusy) {
        // Each blocker reports that it runs and then waits. Acquiring started once per thread
        // makes sure the whole pool is occupied before the chunks are handed out.
        for (int i = 0; i < threads; ++i) pool->start([&] { started.release(); release.acquire(); });
        started.acquire(threads);
    }
    // Zero gives an empty range that must simply return. 999 and 10007 divide by neither 16 nor 4,
    // so a lost remainder would leave zeros in visits.
    for (const qsizetype count : {qsizetype(0), qsizetype(1), qsizetype(999), qsizetype(10007)}) {
        std::vector<int> visits(size_t(count), 0);
        ParallelChunks::run(ParallelChunks::bounds(count, 16, 4), [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) ++visits[size_t(i)];
        });
        QVERIFY(std::all_of(visits.begin(), visits.end(), [](int v) { return v == 1; }));
    }
    // Lets the blockers go before waitForDone, which would otherwise hang. They refer to the local
    // semaphores, so they must end before this function does.
    release.release(poolBusy ? threads : 0);
    pool->waitForDone();
    pool->setMaxThreadCount(before);
}

void tst_Foundation::parallelChunksRethrowAfterAllAreDone() {
    std::atomic<int> ran{0};
    const auto bounds = ParallelChunks::bounds(64, 1, 4);
    try {
        ParallelChunks::run(bounds, [&](qsizetype begin, qsizetype) {
            // Counted before the throw, so the failing chunk is included in the total.
            ++ran;
            if (begin == 0) throw std::runtime_error("chunk failed");
        });
        QFAIL("no exception");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("chunk failed"));
    }
    // Neighbouring bounds enclose a chunk, so n bounds make n - 1 chunks. The full count right
    // after the catch shows that run waited for the others before it passed the exception on.
    QCOMPARE(ran.load(), int(bounds.size()) - 1);
}

QTEST_GUILESS_MAIN(tst_Foundation)
#include "tst_Foundation.moc"
