// Searching generated libraries of 1,000, 10,000 and 100,000 prompts (support/GeneratedLibrary):
// one keystroke as the picker makes it (the ranking and the six rows it paints), beside the plain
// algorithm and a brute-force byte scan of the lowercased texts; the keystroke after a refresh
// that brought nothing new, beside the one before it; the keystroke after one prompt changed
// (the search data brought up to date), beside a steady keystroke and a rebuild of all search
// data; and a few other queries. Medians of repeated runs, then a summary of each figure beside
// its baseline.
#include "Services/Library/LibraryStore.h"
#include "System/linux/AllocatorTuning.h"
#include "Utilities/PromptSearchRanker.h"
#include "Utilities/SkillSearchRanker.h"
#include "support/BenchFirestore.h"
#include "support/BenchSummary.h"
#include "support/GeneratedLibrary.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

const int kSizes[] = {1000, 10000, 100000};
const QString kMail = QStringLiteral("mail");

const GeneratedLibrary& library(const benchmark::State& state) { return GeneratedLibrary::ofSize(int(state.range(0))); }

RankedList<PromptItem> rank(const GeneratedLibrary& lib, const QList<PromptItem>& prompts, const QString& query) {
    return PromptSearchRanker::rankedPrompts(query, prompts, lib.categories, lib.recentPromptIDs, std::nullopt);
}

// One keystroke as the picker makes it: the ranking, and the six rows its section shows.
void keystroke(const GeneratedLibrary& lib, const QList<PromptItem>& prompts, const QString& query) {
    const auto ranked = rank(lib, prompts, query);
    auto rows = ranked.first(6);
    benchmark::DoNotOptimize(rows);
}

void BM_Keystroke(benchmark::State& state) {
    const auto& lib = library(state);
    keystroke(lib, lib.prompts, kMail);
    for (auto _ : state) keystroke(lib, lib.prompts, kMail);
    state.counters["results"] = double(rank(lib, lib.prompts, kMail).size());
}

// Every result counted and in order, as a list of all of them needs (the library's search).
void BM_KeystrokeAllResults(benchmark::State& state) {
    const auto& lib = library(state);
    qsizetype results = 0;
    for (auto _ : state) {
        const auto ranked = rank(lib, lib.prompts, kMail);
        results = ranked.size();
        auto rows = ranked.toList();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["results"] = double(results);
}

void BM_KeystrokePlain(benchmark::State& state) {
    const auto& lib = library(state);
    qsizetype results = 0;
    for (auto _ : state) {
        auto ranked = PromptSearchRanker::plainRankedPrompts(kMail, lib.prompts, lib.categories, lib.recentPromptIDs,
                                                             std::nullopt);
        results = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["results"] = double(results);
}

// The floor: every title, text and category name lowercased once beforehand (as UTF-8), and
// each searched for the needle with memmem.
void BM_ByteScan(benchmark::State& state) {
    const auto& lib = library(state);
    struct Lowered {
        QByteArray title, text, category;
    };
    std::vector<Lowered> lowered;
    for (const PromptItem& p : lib.prompts)
        lowered.push_back({p.title.toLower().toUtf8(), p.text.toLower().toUtf8(),
                           lib.categories.value(p.categoryID).name.toLower().toUtf8()});
    const QByteArray needle = kMail.toLower().toUtf8();
    qsizetype results = 0;
    for (auto _ : state) {
        results = 0;
        for (const Lowered& l : lowered) {
            const auto holds = [&](const QByteArray& text) {
                return memmem(text.constData(), size_t(text.size()), needle.constData(), size_t(needle.size())) != nullptr;
            };
            results += holds(l.title) || holds(l.text) || holds(l.category);
        }
        benchmark::DoNotOptimize(results);
    }
    state.counters["results"] = double(results);
}

// Alternates between the library and the same list with one prompt (in the middle) changed, as
// a refresh that brought one edit publishes it: each keystroke brings the search data up to date.
void BM_KeystrokeAfterOneChange(benchmark::State& state) {
    const auto& lib = library(state);
    QList<PromptItem> edited = lib.prompts;
    const qsizetype middle = edited.size() / 2;
    edited[middle] = GeneratedLibrary::changed(edited[middle], 1);
    keystroke(lib, lib.prompts, kMail);
    bool flip = false;
    for (auto _ : state) {
        keystroke(lib, flip ? lib.prompts : edited, kMail);
        flip = !flip;
    }
}

// What a keystroke costs when all search data is made anew.
void BM_RebuildSearchData(benchmark::State& state) {
    const auto& lib = library(state);
    for (auto _ : state) {
        PromptSearchRanker::forgetSearchData();
        keystroke(lib, lib.prompts, kMail);
    }
}

void BM_KeystrokeOtherQueries(benchmark::State& state) {
    const auto& lib = library(state);
    const QString query = state.range(1) == 0 ? QString() : state.range(1) == 1 ? QStringLiteral("the report") : QStringLiteral("m");
    state.SetLabel(query.isEmpty() ? "empty query" : "\"" + query.toStdString() + "\"");
    keystroke(lib, lib.prompts, query);
    for (auto _ : state) keystroke(lib, lib.prompts, query);
    state.counters["results"] = double(rank(lib, lib.prompts, query).size());
}

void BM_SkillKeystroke(benchmark::State& state) {
    const auto& lib = library(state);
    const bool plain = state.range(1);
    state.SetLabel(plain ? "plain" : "cached");
    qsizetype results = 0;
    for (auto _ : state) {
        if (plain) {
            auto ranked = SkillSearchRanker::plainRankedSkills(kMail, lib.skills, lib.recentSkillIDs);
            results = ranked.size();
            benchmark::DoNotOptimize(ranked);
        } else {
            const auto ranked = SkillSearchRanker::rankedSkills(kMail, lib.skills, lib.recentSkillIDs);
            auto rows = ranked.first(6);
            benchmark::DoNotOptimize(rows);
        }
    }
    if (!plain) results = SkillSearchRanker::rankedSkills(kMail, lib.skills, lib.recentSkillIDs).size();
    state.counters["results"] = double(results);
}

// A store loaded with the generated library through its refresh (pages decoded, mapped and
// sorted on the worker); refresh() runs one more refresh with the same answers.
class LoadedStore {
public:
    explicit LoadedStore(const GeneratedLibrary& lib)
        : m_firestore(std::make_shared<PagedFirestore>()),
          store(m_firestore, std::make_shared<FixedToken>(), QStringLiteral("app"), QUrl(QStringLiteral("https://k.app"))) {
        m_firestore->pages.insert(QStringLiteral("categories"), GeneratedLibrary::pages(lib.categoryList));
        m_firestore->pages.insert(QStringLiteral("prompts"), GeneratedLibrary::pages(lib.prompts));
        m_firestore->pages.insert(QStringLiteral("skills"), GeneratedLibrary::pages(lib.skills));
        m_subscription = store.syncState.subscribe([this](const SyncState& s) { m_synced += s.isSynced() ? 1 : 0; });
        store.bind(QStringLiteral("uid-1234567890"));
        waitForSync();
    }
    void refresh() {
        store.refreshNow();
        waitForSync();
    }
    // `copy` tells stores of the same library apart.
    static LoadedStore& ofSize(int size, int copy = 0) {
        static std::map<std::pair<int, int>, std::unique_ptr<LoadedStore>> made;
        auto& slot = made[{size, copy}];
        if (!slot) slot = std::make_unique<LoadedStore>(GeneratedLibrary::ofSize(size));
        return *slot;
    }

private:
    void waitForSync() {
        const int target = m_synced + 1;
        while (m_synced < target) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::shared_ptr<PagedFirestore> m_firestore;

public:
    LibraryStore store;

private:
    Subscription m_subscription;
    int m_synced = 0;
};

// The first keystroke after a refresh that brought nothing new, and the one before it. Between
// two keystrokes "before" runs the same refresh on a second store of the same library, so that
// both find the caches as a refresh leaves them and differ only in what the refresh published.
void keystrokeAroundRefresh(benchmark::State& state, bool refresh) {
    const auto& lib = library(state);
    LoadedStore& loaded = LoadedStore::ofSize(int(state.range(0)));
    LoadedStore& other = LoadedStore::ofSize(int(state.range(0)), 1);
    keystroke(lib, loaded.store.prompts.get(), kMail);
    double shared = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<PromptItem> before = loaded.store.prompts.get();
        (refresh ? loaded : other).refresh();
        shared = std::min(shared, loaded.store.prompts->isSharedWith(before) ? 1.0 : 0.0);
        state.ResumeTiming();
        keystroke(lib, loaded.store.prompts.get(), kMail);
    }
    state.counters["list_kept"] = shared;
}
void BM_KeystrokeBeforeRefresh(benchmark::State& state) { keystrokeAroundRefresh(state, false); }
void BM_KeystrokeAfterIdenticalRefresh(benchmark::State& state) { keystrokeAroundRefresh(state, true); }

void checkIdentical() {
    for (const int size : {1000, 10000}) {
        const auto& lib = GeneratedLibrary::ofSize(size);
        for (const QString& q : {kMail, QStringLiteral("the report"), QString(), QStringLiteral("Straße")}) {
            const bool same =
                PromptSearchRanker::rankedPrompts(q, lib.prompts, lib.categories, lib.recentPromptIDs, std::nullopt).toList() ==
                    PromptSearchRanker::plainRankedPrompts(q, lib.prompts, lib.categories, lib.recentPromptIDs, std::nullopt) &&
                SkillSearchRanker::rankedSkills(q, lib.skills, lib.recentSkillIDs).toList() ==
                    SkillSearchRanker::plainRankedSkills(q, lib.skills, lib.recentSkillIDs);
            if (!same) {
                std::fprintf(stderr, "cached and plain rankings differ for \"%s\" at %d prompts\n", qPrintable(q), size);
                std::exit(1);
            }
        }
    }
    std::fprintf(stderr, "cached and plain rankings are identical for every query checked\n");
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const int size : kSizes) b->Arg(size);
}

} // namespace

BENCHMARK(BM_Keystroke)->Apply(sizes)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeAllResults)->Apply(sizes)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ByteScan)->Apply(sizes)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokePlain)->Apply(sizes)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeAfterOneChange)->Apply(sizes)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RebuildSearchData)->Apply(sizes)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeBeforeRefresh)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeAfterIdenticalRefresh)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeOtherQueries)->ArgsProduct({{10000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SkillKeystroke)->ArgsProduct({{10000}, {0, 1}})->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    AllocatorTuning::apply(); // as the application does
    QCoreApplication app(argc, argv);
    checkIdentical();
    benchmark::Initialize(&argc, argv);
    BenchSummary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::vector<BenchSummary::Line> lines;
    for (const int size : kSizes) {
        const std::string n = "/" + std::to_string(size);
        const std::string target = size == 10000 ? "<= 2 ms, <= 1.5x the byte scan" : size == 100000 ? "<= 16 ms" : "";
        lines.push_back({"keystroke \"mail\", " + std::to_string(size) + " prompts", "BM_Keystroke" + n, "BM_ByteScan" + n, target});
        lines.push_back({"  the same, beside the plain algorithm", "BM_Keystroke" + n, "BM_KeystrokePlain" + n, ""});
        lines.push_back({"  every result counted and ordered (library search)", "BM_KeystrokeAllResults" + n, "BM_ByteScan" + n, ""});
        lines.push_back({"  results (matching prompts)", "BM_Keystroke" + n + ":results", "BM_ByteScan" + n + ":results", "equal"});
        lines.push_back({"keystroke after an identical refresh", "BM_KeystrokeAfterIdenticalRefresh" + n,
                         "BM_KeystrokeBeforeRefresh" + n, "within 10 % of the one before"});
        lines.push_back({"  the refresh published the same list (1 = yes)", "BM_KeystrokeAfterIdenticalRefresh" + n + ":list_kept", "", ""});
        lines.push_back({"keystroke after one changed prompt (with the update)", "BM_KeystrokeAfterOneChange" + n,
                         "BM_Keystroke" + n, size == 10000 ? "<= 5 ms" : ""});
        lines.push_back({"  the same, beside a rebuild of all search data", "BM_KeystrokeAfterOneChange" + n,
                         "BM_RebuildSearchData" + n, ""});
    }
    summary.print("Search", lines);
    benchmark::Shutdown();
    return 0;
}
