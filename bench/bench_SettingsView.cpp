// The settings view's costs on the offscreen platform: building it (the application builds two,
// the panel's and the settings scene's, at start-up), re-rendering it after one announcement of
// the hub (every published change renders it once), and building the diagnostics text.
#include "support/AppStateFixture.h"

#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsViewState.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {
void BM_BuildSettingsView(benchmark::State& state) {
    AppStateFixture f;
    AppState& hub = f.make();
    for (auto _ : state) {
        SettingsView view(hub);
        benchmark::DoNotOptimize(&view);
    }
}
BENCHMARK(BM_BuildSettingsView)->Unit(benchmark::kMicrosecond);

void BM_RenderAfterAnnouncement(benchmark::State& state) {
    AppStateFixture f;
    AppState& hub = f.make();
    f.signIn();
    SettingsView view(hub);
    view.resize(720, 1400);
    view.show();
    view.state().diagnosticsExpanded = true;
    QApplication::processEvents();
    bool succeeded = false;
    for (auto _ : state) {
        succeeded = !succeeded;
        hub.lastInsertionResult = InsertionResult{succeeded, std::nullopt, QStringLiteral("Prompt copied to clipboard."), std::nullopt};
        QApplication::processEvents();  // the one queued render
    }
}
BENCHMARK(BM_RenderAfterAnnouncement)->Unit(benchmark::kMicrosecond);

void BM_DiagnosticsText(benchmark::State& state) {
    AppStateFixture f;
    AppState& hub = f.make(false);
    hub.lastInsertionResult = InsertionResult{false, std::nullopt, QStringLiteral("Editor didn't take the pasted text."), std::nullopt};
    SettingsViewState settings(hub);
    for (auto _ : state) benchmark::DoNotOptimize(settings.diagnosticsText());
}
BENCHMARK(BM_DiagnosticsText)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
