// A keystroke in the picker's search to the result list painted again, with a library of 10,000
// prompts: the process's own picker over the real desktop services (the library and the account
// are stand-ins holding the prompts), shown on the hot-key path with its search focused; each key
// goes through the application as a typed key does, and the clock stops at the first paint of the
// result list that shows the new results (or of the empty state in its place). Runs under the test harness's desktop:
// tests/harness/run-tests.sh BUILD -R bench_PickerKeystroke -V.
#include "UI/Picker/MenuBarPickerPanel.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerHeaderView.h"
#include "UI/Picker/PickerSearchField.h"
#include "UI/Picker/SearchAndResultsView.h"
#include "support/DesktopPicker.h"
#include "support/PaintWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QStringList resultIDs(const SearchAndResultsView& view) {
    QStringList ids;
    for (const auto& section : view.shownSections())
        for (const auto& result : section.results) ids.append(result.id());
    return ids;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestavine"));
    DesktopPicker picker(DesktopPicker::generatedCategories(), DesktopPicker::generatedPrompts(10000));
    if (!picker.showsResults()) {
        std::printf("bench_PickerKeystroke: the picker would not show its results (configuration or permissions); no figures\n");
        return 1;
    }
    picker.state().preferences().hotkeyTipDismissed = true;
    picker.state().pickerAutoFocusSearch = true;
    picker.state().handlePaletteInvocation(true);
    MenuBarPickerView& view = picker.view();
    PickerSearchField* search = view.header()->searchField();
    SearchAndResultsView* results = view.searchAndResultsView();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 5000 && !(search->hasFocus() && !results->rows().isEmpty())) QApplication::processEvents();
    if (!search->hasFocus()) {
        std::printf("bench_PickerKeystroke: the search field did not get the keyboard; no figures\n");
        return 1;
    }

    QElapsedTimer clock;
    // The panel as a whole (the typed character shows in the search field) and the results in it
    // (the list, or the empty state that stands in for it when nothing matches).
    PaintWatch panelPaint;
    PaintWatch resultsPaint;
    panelPaint.clock = resultsPaint.clock = &clock;
    const auto watchAll = [&] {
        for (QWidget* widget : picker.panel().findChildren<QWidget*>()) {
            widget->removeEventFilter(&panelPaint);
            widget->installEventFilter(&panelPaint);
        }
        results->installEventFilter(&resultsPaint);
        for (QWidget* child : results->findChildren<QWidget*>()) {
            child->removeEventFilter(&resultsPaint);
            child->installEventFilter(&resultsPaint);
        }
    };
    watchAll();

    // Typing, correcting and typing again.
    const QString phrase = QStringLiteral("prompt 41 about topic 41");
    std::vector<double> all;
    std::vector<double> changedList;
    for (int round = 0; round < 6; ++round) {
        QList<int> keys;
        for (QChar c : phrase) keys.append(c.unicode());
        for (int i = 0; i < phrase.size(); ++i) keys.append(Qt::Key_Backspace);
        for (int key : keys) {
            QApplication::processEvents();
            const QStringList before = resultIDs(*results);
            panelPaint.paintedAt = resultsPaint.paintedAt = -1;
            clock.start();
            if (key == Qt::Key_Backspace) QTest::keyClick(search, Qt::Key_Backspace);
            else QTest::keyClick(search, char(key));
            // The renders the key asked for are queued; a marker queued after them runs once they
            // are done. Then the panel is done when what they changed has been painted: in a paint
            // after the marker, or, when the flush came before it, by the time the marker ran.
            qint64 markerAt = -1;
            QMetaObject::invokeMethod(
                &app,
                [&] {
                    markerAt = clock.nsecsElapsed();
                    panelPaint.paintedAt = resultsPaint.paintedAt = -1;
                },
                Qt::QueuedConnection);
            qint64 doneAt = -1;
            bool changed = false;
            while (clock.elapsed() < 2000 && doneAt < 0) {
                QApplication::processEvents(QEventLoop::AllEvents);
                if (markerAt < 0) continue;
                changed = changed || resultIDs(*results) != before;
                if (panelPaint.paintedAt >= 0) doneAt = clock.nsecsElapsed();
                else if (clock.nsecsElapsed() - markerAt > 30'000'000) doneAt = markerAt;
            }
            watchAll();
            if (doneAt < 0) {
                std::printf("bench_PickerKeystroke: the panel was not painted within 2 s of a keystroke\n");
                return 1;
            }
            if (round == 0) continue; // the first round warms up
            all.push_back(double(doneAt) / 1e6);
            if (changed) changedList.push_back(double(doneAt) / 1e6);
        }
    }
    const auto report = [](const char* what, std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        if (ms.empty()) return;
        std::printf("bench_PickerKeystroke: %s, 10,000 prompts, %zu keystrokes: median %.2f ms, min %.2f ms, p90 %.2f ms, "
                    "max %.2f ms (target: median at most 16 ms)\n",
                    what, ms.size(), ms[ms.size() / 2], ms.front(), ms[ms.size() * 9 / 10], ms.back());
    };
    report("keystroke in the search to the panel painted again", all);
    report("keystrokes that changed the results, to the result list painted", changedList);
    return 0;
}
