// Delivery into real target applications (run under the test harness's desktop:
// tests/harness/run-tests.sh BUILD -R bench_Delivery -V). Figures:
//  - accessibility path: from the insert call to the text being present in the target, the
//    read-back of the field included;
//  - the read-back alone: one read of the field's text;
//  - paste path: the time beyond its two fixed waits and the quiet after the target's request
//    (DeliveryWaits), the text present in a target that asks for it at once.
#include "support/RealDelivery.h"
#include "support/TargetProcess.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Borrowed, not owned: main() points it at its own object before the benchmarks run, and the
// functions below use it without a null check.
RealDelivery* desktop = nullptr;

// Focuses the target's field, then asks the service every 20 ms for the focused element until it
// belongs to the target's process and is more than the application itself. Gives null after 5
// seconds, which the callers must check.
std::shared_ptr<FocusedTarget> capture(TargetProcess& app) {
    app.focus(QStringLiteral("line"));
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        auto target = desktop->service->captureFocusedTarget();
        if (target && target->pid == app.pid() && target->role != QLatin1String("AXApplication")) return target;
        QTest::qWait(20);
    }
    return nullptr;
}

// Polls without a pause, because a sleep here would be added to the measured time. The text must
// match exactly; after 2 seconds the delivery counts as failed.
bool waitForText(TargetProcess& app, const QString& expected) {
    QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired()) {
        if (app.get(QStringLiteral("line")).first == expected) return true;
    }
    return false;
}

// Times one delivery per iteration, from the insert call until the target itself reports the new
// text. The target process and the captured element are set up once and reused by all iterations.
void deliver(benchmark::State& state, TargetProcess::Kind kind, InsertionMethod method) {
    TargetProcess app(kind, QStringLiteral("Benchmark Target"));
    auto target = app.isReady() ? capture(app) : nullptr;
    if (!target) {
        state.SkipWithError("the target could not be captured");
        return;
    }
    desktop->method = method;
    // In seconds, like the measured time it is taken from. The accessibility path has no such
    // waits to subtract.
    const double fixedWaits =
        method == InsertionMethod::clipboardPaste
            ? (DeliveryWaits::beforeStroke + DeliveryWaits::afterStroke + DeliveryWaits::requestsQuiet).count() / 1000.0
            : 0;
    std::vector<double> times;
    for (auto _ : state) {
        // Puts the field back to its starting text before the clock starts; otherwise the prompts
        // would pile up and the exact comparison below would fail from the second iteration on.
        app.set(QStringLiteral("line"), QStringLiteral("start "));
        QElapsedTimer timer;
        timer.start();
        // waitFor() runs the event loop until the insertion coroutine has finished, so the call
        // blocks here while Qt events are still handled.
        const InsertionResult result =
            QCoro::waitFor(desktop->insertion.insert(RenderedPrompt{PromptItem{}, QStringLiteral("prompt"), {}}, target));
        const bool present = waitForText(app, QStringLiteral("start prompt"));
        const double seconds = timer.nsecsElapsed() / 1e9;
        // A reported success is not enough: the text must also be seen in the target, or the
        // benchmark ends with an error instead of a figure.
        if (!result.succeeded || !present) {
            state.SkipWithError(qPrintable(QStringLiteral("not delivered: ") + result.message));
            return;
        }
        // The reported time stops at zero, while the counters below keep the plain difference.
        state.SetIterationTime(std::max(0.0, seconds - fixedWaits));
        times.push_back((seconds - fixedWaits) * 1000);
    }
    std::sort(times.begin(), times.end());
    // For an even count this is the upper of the two middle values: with 40 times, index 20 of 0
    // to 39. With 15 it is index 7, the exact middle.
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
}

void readBack(benchmark::State& state, TargetProcess::Kind kind) {
    TargetProcess app(kind, QStringLiteral("Benchmark Target"));
    auto target = app.isReady() ? capture(app) : nullptr;
    if (!target) {
        state.SkipWithError("the target could not be captured");
        return;
    }
    // Set once, since reading leaves the field as it is.
    app.set(QStringLiteral("line"), QStringLiteral("start prompt"));
    std::vector<double> times;
    for (auto _ : state) {
        // Called before the clock starts, so it is not part of the read's figure.
        target->element->beginOperation();
        QElapsedTimer timer;
        timer.start();
        const bool read = target->element->value() == QStringLiteral("start prompt");
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!read) {
            state.SkipWithError("the field did not read back");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
}

// The registration macro takes a function of the state alone, so each pairing of target and method
// has a small wrapper.
void BM_ReadBack_Qt(benchmark::State& state) { readBack(state, TargetProcess::Kind::qt); }
void BM_ReadBack_GTK(benchmark::State& state) { readBack(state, TargetProcess::Kind::gtk); }
void BM_AccessibilityInsert_Qt(benchmark::State& state) { deliver(state, TargetProcess::Kind::qt, InsertionMethod::accessibility); }
void BM_AccessibilityInsert_GTK(benchmark::State& state) { deliver(state, TargetProcess::Kind::gtk, InsertionMethod::accessibility); }
void BM_PasteBeyondFixedWaits_Qt(benchmark::State& state) { deliver(state, TargetProcess::Kind::qt, InsertionMethod::clipboardPaste); }
void BM_PasteBeyondFixedWaits_GTK(benchmark::State& state) { deliver(state, TargetProcess::Kind::gtk, InsertionMethod::clipboardPaste); }
} // namespace

// Manual time makes the values given to SetIterationTime() the reported ones, which is what keeps
// the field's reset and the fixed waits out of the figures.
BENCHMARK(BM_ReadBack_Qt)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack_GTK)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccessibilityInsert_Qt)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccessibilityInsert_GTK)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteBeyondFixedWaits_Qt)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteBeyondFixedWaits_GTK)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The platform is known only once the application object exists. Leaving with 0 lets a run
    // without X11 pass as skipped.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::puts("bench_Delivery needs the harness's X11 desktop; skipped");
        return 0;
    }
    // Lives until main() returns, so the pointer stays valid for the whole benchmark run.
    RealDelivery shared;
    desktop = &shared;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
