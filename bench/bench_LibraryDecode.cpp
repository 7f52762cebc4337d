// The library's refresh: decoding, mapping and sorting one list answer of 5,000 prompts (9.3 MB,
// as Firestore sends it) beside simdjson's parse of the same answer; the main thread's share of
// a whole refresh of 1,000, 10,000 and 100,000 prompts over HTTP from 127.0.0.1 (pages of 500)
// beside the same work done on one thread; the memory that the store and the search index hold
// per prompt; and the process's resident memory after ten identical refreshes beside after the
// first.
#include "Services/Library/FirestoreDocument.h"
#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/LibraryStore.h"
#include "System/linux/AllocatorTuning.h"
#include "Utilities/PromptSearchRanker.h"
#include "Utilities/SkillSearchRanker.h"
#include "support/BenchFirestore.h"
#include "support/BenchSummary.h"
#include "support/GeneratedLibrary.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>

#include <simdjson.h>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace {
const int kSizes[] = {1000, 10000, 100000};

// A list answer as Firestore sends it (indented), texts of 1,000 characters.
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
const QByteArray& fiveThousand() {
    static const QByteArray body = listAnswer(5000);
    return body;
}

QLocale localeOf(const benchmark::State& state) {
    return state.range(0) == 0 ? QLocale::c() : QLocale(QLocale::English, QLocale::UnitedStates);
}

void BM_SimdjsonParse(benchmark::State& state) {
    const QByteArray& body = fiveThousand();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
        benchmark::DoNotOptimize(root);
    }
    state.counters["body_MB"] = double(body.size()) / 1e6;
}

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// What a refresh's worker does with the answer: decode, map to records, sort in library order;
// `previous` empty (a first load) or the same library (a refresh that brought nothing new, whose
// items are then recognised and kept). Arguments: locale (0 C, 1 en_US), threads (0 the pool's,
// 1 one thread only). The counter is the CPU time of all threads.
void decodeMapSort(benchmark::State& state, bool again) {
    const QByteArray& body = fiveThousand();
    const LibraryOrdering ordering(localeOf(state));
    const bool oneThread = state.range(1) == 1;
    state.SetLabel(std::string(state.range(0) == 0 ? "C locale" : "en_US") + (again ? ", identical refresh" : ", first load") +
                   (oneThread ? ", one thread" : ""));
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    if (oneThread) QThreadPool::globalInstance()->setMaxThreadCount(1);
    LibraryStore::Lists previous;
    if (again) previous = LibraryStore::mapLoaded(ordering, {}, {}, FirestoreDocumentDecoder::decodePage(body).documents, {});
    const double cpu = processCpuMs();
    for (auto _ : state) {
        const FirestoreDocumentPage page = FirestoreDocumentDecoder::decodePage(body);
        auto lists = LibraryStore::mapLoaded(ordering, previous, {}, page.documents, {});
        if (lists.prompts.size() != 5000) state.SkipWithError("not 5,000 prompts");
        benchmark::DoNotOptimize(lists);
    }
    state.counters["cpu_all_threads_ms"] = (processCpuMs() - cpu) / double(state.iterations());
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
}
void BM_DecodeMapSort(benchmark::State& state) { decodeMapSort(state, false); }
void BM_DecodeMapSortIdentical(benchmark::State& state) { decodeMapSort(state, true); }

void BM_DecodeOnly(benchmark::State& state) {
    const QByteArray& body = fiveThousand();
    for (auto _ : state) benchmark::DoNotOptimize(FirestoreDocumentDecoder::decodePage(body));
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QHash<QString, QList<QByteArray>> pagesOf(const GeneratedLibrary& lib) {
    return {{QStringLiteral("categories"), GeneratedLibrary::pages(lib.categoryList)},
            {QStringLiteral("prompts"), GeneratedLibrary::pages(lib.prompts)},
            {QStringLiteral("skills"), GeneratedLibrary::pages(lib.skills)}};
}

// A store over the real REST client, against a page server on a thread of its own.
struct HTTPStore {
    explicit HTTPStore(const GeneratedLibrary& lib)
        : server(pagesOf(lib)),
          store(std::make_shared<FirestoreRESTClient>(endpoints(server.base()), QStringLiteral("demo")),
                std::make_shared<FixedToken>(), QStringLiteral("app"), QUrl(QStringLiteral("https://k.app"))) {
        subscriptions.push_back(store.categories.subscribe([this](const auto&) { swapStart = timer.nsecsElapsed(); }));
        subscriptions.push_back(store.syncState.subscribe([this](const SyncState& s) {
            if (!s.isSynced()) return;
            swapEnd = timer.nsecsElapsed();
            ++synced;
        }));
        // The loop's waits are told apart from its work.
        auto* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { blockedSince = timer.nsecsElapsed(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
            if (blockedSince >= 0) idle += double(timer.nsecsElapsed() - blockedSince) / 1e6;
            blockedSince = -1;
        });
        timer.start();
        store.bind(QStringLiteral("uid-1234567890"));
        waitForSync();
    }
    static Endpoints endpoints(const QUrl& base) {
        Endpoints e;
        e.firestore = base;
        return e;
    }
    // One refresh; the main thread's CPU time, its longest stretch away from the event loop, and
    // the swap (the lists' assignment) in milliseconds.
    struct Figures {
        double mainCpu, longestStall, swap, wall;
    };
    Figures refresh() {
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        store.refreshNow();
        const double longest = waitForSync();
        return {threadCpuMs() - cpu, longest, double(swapEnd - swapStart) / 1e6, double(wall.nsecsElapsed()) / 1e6};
    }
    // Runs the event loop until the next sync; the longest time between two turns of the loop.
    double waitForSync() {
        const int target = synced + 1;
        QElapsedTimer turn;
        turn.start();
        idle = 0;
        double longest = 0;
        while (synced < target) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // Waiting is not a stall: only the time spent handling what arrived counts.
            longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6 - idle);
            turn.restart();
            idle = 0;
        }
        return longest;
    }
    PageServer server;
    LibraryStore store;
    std::vector<Subscription> subscriptions;
    QElapsedTimer timer;
    qint64 swapStart = 0, swapEnd = 0, blockedSince = -1;
    int synced = 0;
    double idle = 0;
};

void BM_RefreshMainThread(benchmark::State& state) {
    const GeneratedLibrary& lib = GeneratedLibrary::ofSize(int(state.range(0)));
    HTTPStore http(lib);
    std::vector<double> cpu, stall, swap;
    for (auto _ : state) {
        const auto figures = http.refresh();
        cpu.push_back(figures.mainCpu);
        stall.push_back(figures.longestStall);
        swap.push_back(figures.swap);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["main_cpu_ms"] = median(cpu);
    state.counters["longest_step_ms"] = median(stall);
    state.counters["swap_ms"] = median(swap);
    if (http.store.prompts->size() != lib.prompts.size()) state.SkipWithError("the store did not hold the library");
}

// The same decoding, mapping and sorting on one thread, as it ran on the main thread before.
void BM_RefreshWorkOnOneThread(benchmark::State& state) {
    const GeneratedLibrary& lib = GeneratedLibrary::ofSize(int(state.range(0)));
    const auto pages = pagesOf(lib);
    const LibraryOrdering ordering;
    for (auto _ : state) {
        QList<FirestoreDocument> documents[3];
        int k = 0;
        for (const char* collection : {"categories", "prompts", "skills"}) {
            for (const QByteArray& page : pages.value(QString::fromLatin1(collection)))
                documents[k].append(FirestoreDocumentDecoder::decodePage(page).documents);
            ++k;
        }
        auto lists = LibraryStore::mapLoaded(ordering, {}, documents[0], documents[1], documents[2]);
        benchmark::DoNotOptimize(lists);
    }
}

long statusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// A keystroke on the store's lists: the picker's two sections.
void keystroke(const LibraryStore& store, const GeneratedLibrary& lib) {
    QHash<QString, PromptCategory> categories;
    for (const auto& c : store.categories.get()) categories.insert(c.id, c);
    auto prompts = PromptSearchRanker::rankedPrompts(QStringLiteral("mail"), store.prompts.get(), categories,
                                                     lib.recentPromptIDs, std::nullopt).first(6);
    auto skills = SkillSearchRanker::rankedSkills(QStringLiteral("mail"), store.skills.get(), lib.recentSkillIDs).first(6);
    benchmark::DoNotOptimize(prompts);
    benchmark::DoNotOptimize(skills);
}

// Heap held by the store's lists and the search data, per prompt: loaded and searched, then
// signed out and the search data dropped.
void memoryFigures() {
    std::printf("\nMemory (heap in use, per prompt: the store's lists and the rankers' search data)\n");
    for (const bool withSkills : {false, true}) {
        for (const int size : kSizes) {
            const GeneratedLibrary& lib = GeneratedLibrary::ofSize(size);
            auto firestore = std::make_shared<PagedFirestore>();
            firestore->pages = pagesOf(lib);
            if (!withSkills) firestore->pages.remove(QStringLiteral("skills"));
            LibraryStore store(firestore, std::make_shared<FixedToken>(), QStringLiteral("app"), QUrl(QStringLiteral("https://k.app")));
            int synced = 0;
            const Subscription subscription = store.syncState.subscribe([&](const SyncState& s) { synced += s.isSynced(); });
            store.bind(QStringLiteral("uid-1234567890"));
            while (synced < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            keystroke(store, lib);
            malloc_trim(0);
            const double loaded = heapBytes();
            store.unbind();
            PromptSearchRanker::forgetSearchData();
            SkillSearchRanker::forgetSearchData();
            malloc_trim(0);
            const double empty = heapBytes();
            double textBytes = 0;
            for (const PromptItem& p : lib.prompts) textBytes += double(p.text.toUtf8().size());
            BenchSummary::printValue((withSkills ? "  with its skills (one per five prompts), " : "store plus search data per prompt, ") +
                                         std::to_string(size) + " prompts",
                                     (loaded - empty) / size / 1024, "KB", textBytes / size / 1024, "the prompt's text in UTF-8",
                                     withSkills ? "" : "<= 3.5 KB");
        }
    }
    // Ten identical refreshes, each followed by a keystroke.
    const GeneratedLibrary& lib = GeneratedLibrary::ofSize(10000);
    HTTPStore http(lib);
    keystroke(http.store, lib);
    http.refresh();
    keystroke(http.store, lib);
    const long first = statusKiB("VmRSS:");
    const double firstInUse = heapBytes();
    for (int i = 0; i < 10; ++i) {
        http.refresh();
        keystroke(http.store, lib);
        // In use against resident: growth of the first is held data, of the second alone the allocator's.
        if (qEnvironmentVariableIsSet("KESTAVINE_RSS_TRACE"))
            std::printf("  after refresh %d: %ld KiB resident, %.0f KiB in use\n", i + 2, statusKiB("VmRSS:"), heapBytes() / 1024);
    }
    const long tenth = statusKiB("VmRSS:");
    BenchSummary::printValue("resident memory after ten identical refreshes, 10,000 prompts", double(tenth) / 1024, "MB",
                             double(first) / 1024, "after the first", "no larger");
    // The allocator's share of the resident figure: what the heap holds in use, which moves only
    // with what the program keeps.
    BenchSummary::printValue("  heap in use after ten identical refreshes", heapBytes() / 1024 / 1024, "MB", firstInUse / 1024 / 1024,
                             "after the first", "");
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const int size : kSizes) b->Arg(size);
}
} // namespace

BENCHMARK(BM_SimdjsonParse)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeMapSort)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeMapSortIdentical)->ArgsProduct({{0, 1}, {0}})->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefreshMainThread)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(9)->Repetitions(1)->ReportAggregatesOnly(false);
BENCHMARK(BM_RefreshWorkOnOneThread)->Apply(sizes)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    AllocatorTuning::apply(); // as the application does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::vector<BenchSummary::Line> lines{
        {"decode, map and sort 5,000 prompts (C locale)", "BM_DecodeMapSort/0/0", "BM_SimdjsonParse", "<= 2x simdjson's parse"},
        {"decode, map and sort 5,000 prompts (en_US)", "BM_DecodeMapSort/1/0", "BM_SimdjsonParse", "<= 2x simdjson's parse"},
        {"  CPU time of all threads (C locale)", "BM_DecodeMapSort/0/0:cpu_all_threads_ms", "", ""},
        {"  the same on one thread (C locale)", "BM_DecodeMapSort/0/1", "BM_SimdjsonParse", ""},
        {"  the same, an identical refresh (C locale)", "BM_DecodeMapSortIdentical/0/0", "BM_SimdjsonParse", ""},
        {"  decode alone", "BM_DecodeOnly", "BM_SimdjsonParse", ""}};
    for (const int size : kSizes) {
        const std::string n = "/" + std::to_string(size);
        lines.push_back({"refresh of " + std::to_string(size) + " prompts: main-thread CPU (ms)", "BM_RefreshMainThread" + n + ":main_cpu_ms",
                         "BM_RefreshWorkOnOneThread" + n, size == 10000 ? "<= 8 ms" : ""});
        lines.push_back({"  its longest main-thread step (ms)", "BM_RefreshMainThread" + n + ":longest_step_ms", "", ""});
        lines.push_back({"  the swap of the lists (ms)", "BM_RefreshMainThread" + n + ":swap_ms", "", ""});
        lines.push_back({"  the whole refresh, wall time", "BM_RefreshMainThread" + n, "BM_RefreshWorkOnOneThread" + n, ""});
    }
    summary.print("Refresh", lines);
    // The memory figures build libraries of their own: only on a full run, or when asked for.
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "." || filter == "all" || filter.find("Memory") != std::string::npos) memoryFigures();
    benchmark::Shutdown();
    return 0;
}
