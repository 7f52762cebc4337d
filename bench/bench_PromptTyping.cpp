// Typing into a long prompt body: the time from a key event to the bound text holding the new
// character (the body view's own work, the text kept as given included), per keystroke, as the
// median, the 90th percentile and the largest of the run; and the same keystroke followed by the
// in-panel editor's re-render (chips, preview, buttons). Runs offscreen:
//   build/bench/bench_PromptTyping
#include "support/AppStateFixture.h"

#include "UI/Editors/MenuBarPromptEditorView.h"
#include "UI/Editors/PromptBodyTextView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <vector>

namespace {
// About 100,000 characters of prose in lines of some 70, with placeholders; CRLF line ends on request.
QString longBody(qsizetype length, bool crlf) {
    static const QString sentence = QStringLiteral("Write a friendly reply to {{name}} about the {{topic}} we discussed, ");
    QString text;
    text.reserve(length + 100);
    while (text.size() < length) {
        text.append(sentence);
        text.append(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    }
    text.truncate(length);
    return text;
}

void report(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    state.counters["max_us"] = micros.back();
}

double pressKey(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QElapsedTimer timer;
    timer.start();
    QApplication::sendEvent(target, &press);
    const double micros = double(timer.nsecsElapsed()) / 1000.0;
    QApplication::sendEvent(target, &release);
    return micros;
}

// The body view alone, bound to a text; the caret at the end or in the middle.
void typeIntoBody(benchmark::State& state, bool middle, bool crlf) {
    Published<QString> text(longBody(state.range(0), crlf));
    Published<std::optional<TextInsertionCommand>> pending;
    Published<std::optional<TextRange>> selection;
    PromptBodyTextView view(text, &pending, &selection);
    view.resize(488, 145);
    view.show();
    QApplication::processEvents();
    view.selectRange(TextRange{middle ? text().size() / 2 : text().size(), 0});
    std::vector<double> micros;
    for (auto _ : state) {
        const qsizetype before = text().size();
        micros.push_back(pressKey(&view));
        if (text().size() != before + 1) state.SkipWithError("the bound text did not follow the keystroke");
        QApplication::processEvents();
    }
    report(state, micros);
}

// The whole in-panel editor: the keystroke alone, and the keystroke with the editor's re-render.
void typeIntoEditor(benchmark::State& state, bool withRender) {
    AppStateFixture f;
    AppState& appState = f.make();
    f.signIn();
    f.library->categoryList = {PromptCategory{QStringLiteral("c1"), QStringLiteral("Mail"), std::nullopt, 0, std::nullopt}};
    MenuBarPromptEditorView editor(appState, [] {}, [] {});
    editor.resize(520, 640);
    editor.show();
    editor.draft().title = QStringLiteral("Long");
    editor.draft().text = longBody(state.range(0), false);
    QApplication::processEvents();
    PromptBodyTextView* body = editor.bodyView();
    body->selectRange(TextRange{editor.draft().text().size() / 2, 0});
    QApplication::processEvents();
    std::vector<double> micros;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        double keystroke = pressKey(body);
        if (withRender) {
            QApplication::processEvents(); // the queued render of the editor
            keystroke = double(timer.nsecsElapsed()) / 1000.0;
        }
        micros.push_back(keystroke);
        if (!withRender) QApplication::processEvents();
    }
    report(state, micros);
}

void BM_TypeAtEndOfBody(benchmark::State& state) { typeIntoBody(state, false, false); }
void BM_TypeInMiddleOfBody(benchmark::State& state) { typeIntoBody(state, true, false); }
void BM_TypeInMiddleOfCRLFBody(benchmark::State& state) { typeIntoBody(state, true, true); }
void BM_TypeInEditor(benchmark::State& state) { typeIntoEditor(state, false); }
void BM_TypeInEditorWithRender(benchmark::State& state) { typeIntoEditor(state, true); }

// A 10 MB paste into the body, from the paste to the bound text holding it.
void BM_PasteTenMegabytes(benchmark::State& state) {
    const QString huge = longBody(10 * 1024 * 1024, true);
    for (auto _ : state) {
        state.PauseTiming();
        Published<QString> text(QStringLiteral("start "));
        PromptBodyTextView view(text, nullptr, nullptr);
        view.resize(488, 145);
        view.show();
        view.selectRange(TextRange{6, 0});
        auto* data = new QMimeData();
        data->setText(huge);
        QApplication::clipboard()->setMimeData(data);
        QApplication::processEvents();
        state.ResumeTiming();
        view.paste();
        if (text().size() != 6 + huge.size()) state.SkipWithError("the paste did not arrive whole");
    }
}

BENCHMARK(BM_TypeAtEndOfBody)->Arg(100000)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInMiddleOfBody)->Arg(100000)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInMiddleOfCRLFBody)->Arg(100000)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInEditor)->Arg(100000)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInEditorWithRender)->Arg(100000)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteTenMegabytes)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
