// The library route over the generated library (10,000 prompts in 50 categories and 2,000
// skills), with the panel's real widgets on the offscreen platform. Figures, each over many
// events, from the event (a click on a sidebar entry, a key typed into the library search) to
// the end of the first paint of the list after the route has re-rendered:
//  - switching the sidebar filter through All, Prompts, Skills and every category;
//  - typing a query and erasing it again, under All and under one category;
// and, without widgets, the two computations a render makes: the counts of the sidebar (one walk
// of the library for all 50 categories) and the list for the filter and search.
#include "support/GeneratedLibrary.h"
#include "support/AppStateFixture.h"

#include "UI/Common/ContentUnavailableView.h"
#include "UI/Common/LazyRowList.h"
#include "UI/Common/MaterialLineEdit.h"
#include "UI/Library/LibraryBrowserView.h"
#include "UI/Library/LibraryResultsPane.h"
#include "UI/Library/LibrarySidebarView.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each event's time to the paint, and the part of it until the route's render had ended.
struct Figures {
    std::vector<double> ms;
    std::vector<double> renderMs;
    void print(const char* name) {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))]; };
        std::printf("%-40s n=%4zu  median %6.2f ms (render done at %6.2f)  p90 %6.2f ms  max %6.2f ms\n", name,
                    sorted.size(), at(0.5), median(renderMs), at(0.9), sorted.back());
    }
};

// Counts the paints of the list's viewport and the renders of the route.
class PaintWatch final : public QObject {
public:
    // The list's viewport, and the empty state that stands in for it when nothing matches.
    PaintWatch(QList<QWidget*> surfaces, LibraryBrowserView* route) {
        for (QWidget* surface : surfaces) surface->installEventFilter(this);
        QObject::connect(route, &LibraryBrowserView::rendered, [this] {
            ++renders;
            paintsAtRender = paints;
            renderedAt = clock.nsecsElapsed();
        });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
    int renders = 0;
    int paintsAtRender = 0;
    QElapsedTimer clock;
    qint64 renderedAt = 0;
};

// From `event` to the end of the first paint of the list after a render that followed it; when
// the render changed nothing to paint (an empty state that stays as it was), to the moment the
// event loop is idle after the render.
void timeToPaint(Figures& figures, PaintWatch& watch, const std::function<void()>& event) {
    const int renders = watch.renders;
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    QElapsedTimer& clock = watch.clock;
    clock.start();
    event();
    for (;;) {
        const bool busy = dispatcher->processEvents(QEventLoop::AllEvents);
        if (watch.renders > renders && (watch.paints > watch.paintsAtRender || !busy)) break;
        if (clock.elapsed() > 5000) {
            std::fprintf(stderr, "no render within 5 s\n");
            break;
        }
    }
    figures.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    figures.renderMs.push_back(double(watch.renderedAt) / 1e6);
}

template <typename F>
double timed(F f, int repeat) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < repeat; ++i) f();
    return double(clock.nsecsElapsed()) / 1e6 / repeat;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const GeneratedLibrary& generated = GeneratedLibrary::ofSize(10000);

    AppStateFixture f;
    f.library->categoryList = generated.categoryList;
    f.library->promptList = generated.prompts;
    f.library->skillList = generated.skills;
    f.library->syncState = SyncState::synced(QDateTime::currentDateTimeUtc());
    AppState& state = f.make();
    f.signIn();
    MenuBarPickerView view(state);
    view.state().route = PickerPanelRoute::library;
    view.show();
    QApplication::setActiveWindow(&view);
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "the panel was never shown\n");
        return 1;
    }
    for (int i = 0; i < 5; ++i) QApplication::processEvents();

    LibraryBrowserView* route = view.libraryView();
    LibraryResultsPane* pane = route->resultsPane();
    PaintWatch watch({pane->list()->viewport(), pane->emptyState()}, route);
    std::printf("library: %lld prompts, %lld categories, %lld skills; list shows %lld rows, %lld built\n",
                qlonglong(generated.prompts.size()), qlonglong(generated.categoryList.size()),
                qlonglong(generated.skills.size()), qlonglong(pane->list()->keys().size()),
                qlonglong(pane->list()->builtKeys().size()));

    // Switching the filter: every entry in turn, three rounds.
    Figures filter;
    const QList<LibrarySidebarButton*> entries = route->sidebar()->entries();
    for (int round = 0; round < 3; ++round)
        for (LibrarySidebarButton* entry : entries)
            timeToPaint(filter, watch, [entry] { QTest::mouseClick(entry, Qt::LeftButton); });
    filter.print("sidebar filter switch (53 entries x 3)");

    // Typing into the search and erasing it, key by key.
    const auto typeAndErase = [&](Figures& figures) {
        MaterialLineEdit* field = pane->searchField();
        for (int round = 0; round < 3; ++round) {
            for (const QChar c : QStringLiteral("meeting notes"))
                timeToPaint(figures, watch, [&] { QTest::keyClick(field, c.toLatin1()); });
            while (!field->text().isEmpty())
                timeToPaint(figures, watch, [&] { QTest::keyClick(field, Qt::Key_Backspace); });
        }
    };
    QTest::mouseClick(route->sidebar()->entry(LibraryFilter::all()), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    Figures typingAll;
    typeAndErase(typingAll);
    typingAll.print("typing in the search, All (26 keys x 3)");
    QTest::mouseClick(route->sidebar()->entry(LibraryFilter::category(generated.categoryList.at(7).id)), Qt::LeftButton);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    Figures typingCategory;
    typeAndErase(typingCategory);
    typingCategory.print("typing in the search, one category");

    // The computations alone.
    PickerViewState& picker = view.state();
    picker.libraryFilter = LibraryFilter::all();
    picker.libraryQuery = QString();
    // A state of its own each time: the counts are walked afresh, not reused from the last render.
    std::printf("%-44s %7.3f ms per render\n", "counts of 3 + 50 entries (one walk)",
                timed([&] { (void)PickerViewState(state).libraryCounts(); }, 50));
    std::printf("%-44s %7.3f ms per render\n", "counts, lists unchanged since the last render",
                timed([&] { (void)picker.libraryCounts(); }, 50));
    std::printf("%-44s %7.3f ms per render\n", "list for All, empty search", timed([&] { (void)picker.libraryResults(); }, 50));
    picker.libraryQuery = QStringLiteral("meeting");
    std::printf("%-44s %7.3f ms per render\n", "list for All, \"meeting\"", timed([&] { (void)picker.libraryResults(); }, 20));
    picker.libraryFilter = LibraryFilter::category(generated.categoryList.at(7).id);
    std::printf("%-44s %7.3f ms per render\n", "list for one category, \"meeting\"", timed([&] { (void)picker.libraryResults(); }, 20));
    return 0;
}
