// Ranking a generated library: 10,000 prompts (titles of about 40 characters, texts of about
// 1,000 characters with a few placeholders, 50 categories, 20 recent ids) and 2,000 skills, for a
// four-letter query, a query with a space and the empty query. Each case runs the cached ranking
// and the plain one (every field lowercased on every call) and reports the median per query.
#include "GeneratedLibrary.h"
#include "Utilities/PromptSearchRanker.h"
#include "Utilities/SkillSearchRanker.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

using GeneratedLibrary::Library;

const Library& library() {
    static const Library lib = GeneratedLibrary::make(20240601);
    return lib;
}
const Library& otherLibrary() {
    static const Library lib = GeneratedLibrary::make(7);
    return lib;
}

const QString kQueries[] = {QStringLiteral("mail"), QStringLiteral("the report"), QString()};
const char* const kQueryNames[] = {"four-letter", "with-space", "empty"};

QList<PromptItem> prompts(bool cached, const Library& lib, const QString& q) {
    return cached ? PromptSearchRanker::rankedPrompts(q, lib.prompts, lib.categories, lib.recentPromptIDs, std::nullopt)
                  : PromptSearchRanker::plainRankedPrompts(q, lib.prompts, lib.categories, lib.recentPromptIDs,
                                                           std::nullopt);
}
QList<SkillItem> skills(bool cached, const Library& lib, const QString& q) {
    return cached ? SkillSearchRanker::rankedSkills(q, lib.skills, lib.recentSkillIDs)
                  : SkillSearchRanker::plainRankedSkills(q, lib.skills, lib.recentSkillIDs);
}

// One query, cached (args 1) or plain (0), on the library; the cache is built outside the timing.
template <typename Rank>
void rankQuery(benchmark::State& state, Rank rank) {
    const bool cached = state.range(1);
    const QString& q = kQueries[state.range(0)];
    state.SetLabel(std::string(kQueryNames[state.range(0)]) + (cached ? " cached" : " plain"));
    rank(cached, library(), q);
    qsizetype results = 0;
    for (auto _ : state) {
        auto ranked = rank(cached, library(), q);
        results = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["results"] = double(results);
}

void BM_Prompts(benchmark::State& state) { rankQuery(state, prompts); }
void BM_Skills(benchmark::State& state) { rankQuery(state, skills); }

// The first query after the library list changed: the cache is rebuilt on every call.
void BM_PromptsAfterLibraryChange(benchmark::State& state) {
    const QString& q = kQueries[0];
    bool flip = false;
    for (auto _ : state) {
        auto ranked = prompts(true, flip ? library() : otherLibrary(), q);
        flip = !flip;
        benchmark::DoNotOptimize(ranked);
    }
}

void checkIdentical() {
    for (const Library* lib : {&library(), &otherLibrary()})
        for (const QString& q : kQueries) {
            if (prompts(true, *lib, q) != prompts(false, *lib, q) || skills(true, *lib, q) != skills(false, *lib, q)) {
                std::fprintf(stderr, "cached and plain rankings differ for \"%s\"\n", qPrintable(q));
                std::exit(1);
            }
        }
    std::fprintf(stderr, "cached and plain rankings are identical for every query\n");
}

} // namespace

BENCHMARK(BM_Prompts)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
BENCHMARK(BM_Skills)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PromptsAfterLibraryChange)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    checkIdentical();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
