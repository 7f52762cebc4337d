// Decoding and sorting one list answer of 5,000 prompt documents into the store, and the peak
// memory of a store that holds 10,000 prompts.
#include "Services/Library/FirestoreDocument.h"
#include "Services/Library/LibraryStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cstdio>

namespace {
// A list answer as Firestore sends it (indented), texts of about 1,000 characters.
QByteArray listAnswer(int count) {
    QRandomGenerator random(42);
    QJsonArray documents;
    const QString words = QStringLiteral("Summarise the following text for {{audience}} in a friendly tone, keeping every figure. ");
    for (int i = 0; i < count; ++i) {
        QString text;
        while (text.size() < 1000) text += words;
        text.truncate(1000);
        const QJsonObject fields{
            {QStringLiteral("title"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("Prompt %1").arg(random.bounded(100000))}}},
            {QStringLiteral("text"), QJsonObject{{QStringLiteral("stringValue"), text}}},
            {QStringLiteral("categoryId"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("cat%1").arg(i % 12)}}},
            {QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QString::number(random.bounded(5))}}},
            {QStringLiteral("createdAt"), QJsonObject{{QStringLiteral("timestampValue"), QStringLiteral("2026-01-01T12:00:00.123456Z")}}},
            {QStringLiteral("createdBy"), QJsonObject{{QStringLiteral("stringValue"), QStringLiteral("uid-1234567890")}}}};
        documents.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("projects/demo/databases/(default)/documents/artifacts/app/users/uid-1234567890/prompts/doc%1").arg(i)},
            {QStringLiteral("fields"), fields},
            {QStringLiteral("createTime"), QStringLiteral("2026-01-01T12:00:00.123456Z")},
            {QStringLiteral("updateTime"), QStringLiteral("2026-01-01T12:00:00.123456Z")}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson(QJsonDocument::Indented);
}

// Answers the prompts list by decoding a prepared body, as the REST client does with its answer.
class BodyClient final : public FirestoreDocumentClient {
public:
    explicit BodyClient(QByteArray body) : m_body(std::move(body)) {}
    QCoro::Task<QList<FirestoreDocument>> fetchDocuments(QStringList segments, QString) override {
        if (segments.value(segments.size() - 1) != u"prompts") co_return QList<FirestoreDocument>();
        co_return FirestoreDocumentDecoder::decodePage(m_body).documents;
    }
    QCoro::Task<FirestoreDocument> createDocument(QStringList, QString, FirestoreFields, QString) override { co_return {}; }
    QCoro::Task<> setDocument(QStringList, FirestoreFields, QString) override { co_return; }

private:
    QByteArray m_body;
};

class Token final : public IDTokenProvider {
public:
    QCoro::Task<QString> validFirebaseIDToken() override { co_return QStringLiteral("t"); }
};

// Binds a store and runs the event loop until each refresh has published its lists.
struct LoadedStore {
    explicit LoadedStore(QByteArray body)
        : store(std::make_shared<BodyClient>(std::move(body)), std::make_shared<Token>(), QStringLiteral("app"),
                QUrl(QStringLiteral("https://k.app"))) {
        subscription = store.syncState.subscribe([this](const SyncState& s) { synced += s.isSynced() ? 1 : 0; });
        store.bind(QStringLiteral("uid-1234567890"));
        waitForSync();
    }
    void waitForSync() {
        const int target = synced + 1;
        while (synced < target) QCoreApplication::processEvents();
    }
    LibraryStore store;
    Subscription subscription;
    int synced = 0;
};

long statusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(static_cast<int>(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void BM_DecodeAndSortFiveThousandPrompts(benchmark::State& state) {
    const QByteArray body = listAnswer(5000);
    LoadedStore loaded(body);
    for (auto _ : state) {
        loaded.store.refreshNow();
        loaded.waitForSync();
    }
    if (loaded.store.prompts->size() != 5000) state.SkipWithError("the store did not hold 5,000 prompts");
    state.counters["body_MB"] = static_cast<double>(body.size()) / 1e6;
}
BENCHMARK(BM_DecodeAndSortFiveThousandPrompts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DecodeOnlyFiveThousandPrompts(benchmark::State& state) {
    const QByteArray body = listAnswer(5000);
    for (auto _ : state) benchmark::DoNotOptimize(FirestoreDocumentDecoder::decodePage(body));
}
BENCHMARK(BM_DecodeOnlyFiveThousandPrompts)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    {
        const long before = statusKiB("VmRSS:");
        QByteArray body = listAnswer(10000);
        LoadedStore loaded(std::move(body));
        std::printf("store holding %lld prompts: peak resident memory (VmHWM) %ld KiB, resident now %ld KiB (%ld KiB before it was built)\n",
                    static_cast<long long>(loaded.store.prompts->size()), statusKiB("VmHWM:"), statusKiB("VmRSS:"), before);
    }
    benchmark::Shutdown();
    return 0;
}
