/*
 * Shows the picker's search results as a scrolling column of section headers and cards, or an
 * empty state, and lets the keyboard move through them. A change in the hub or in the selected id
 * leads the observer to render(), which refreshes the sections if their inputs changed, matches
 * cards to results by id and has arrange() put them in the layout. The keys work on the sections
 * last shown and go through PickerViewState, whose changed selection leads back to render(). Cards
 * and headers are kept and reused.
 */
#include "UI/Picker/SearchAndResultsView.h"

#include "Models/RecentPromptRecord.h"
#include "Models/RecentSkillRecord.h"
#include "State/AppState.h"
#include "UI/Common/ThinScrollBar.h"
#include "UI/Picker/EmptyLibraryStateView.h"
#include "UI/Picker/InsertionFeedbackView.h"
#include "UI/Picker/PickerResultRow.h"
#include "UI/Picker/PickerSectionHeader.h"
#include "UI/Picker/PickerViewState.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

// A snapshot of the hub state that decides the sections. Anything further that
// PickerViewState::resultSections() comes to depend on must be added here and to the comparison,
// or currentSections() would go on giving the old list.
struct SearchAndResultsView::SectionInputs {
    QString query;
    std::optional<QString> selectedCategoryID;
    QList<PromptItem> prompts;
    QList<SkillItem> skills;
    QList<PromptCategory> categories;
    QList<RecentPromptRecord> recentPrompts;
    QList<RecentSkillRecord> recentSkills;
    SyncState syncState = SyncState::idle();

    static SectionInputs of(const AppState& state) {
        const PromptLibraryProviding& library = state.libraryStore();
        // Filled by position, so the values must follow the order in which the fields are
        // declared.
        return {state.query(), state.selectedCategoryID(), library.currentPrompts(), library.currentSkills(),
                library.currentCategories(), state.recents().recentPromptRecords(), state.recents().recentSkillRecords(),
                library.currentSyncState()};
    }
    // Lists shared with the store compare by their data, without reading it.
    template <typename T>
    static bool same(const QList<T>& a, const QList<T>& b) {
        // The snapshot holds its lists, so their data cannot be freed and reused, and an equal
        // address and size mean equal content. Lists with separate data are still compared item by
        // item.
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    }
    bool operator==(const SectionInputs& o) const {
        return query == o.query && selectedCategoryID == o.selectedCategoryID && syncState == o.syncState &&
               recentPrompts == o.recentPrompts && recentSkills == o.recentSkills && same(prompts, o.prompts) &&
               same(skills, o.skills) && same(categories, o.categories);
    }
};

// Defined here because destroying the owned SectionInputs needs the complete type, which the
// header does not have.
SearchAndResultsView::~SearchAndResultsView() = default;

SearchAndResultsView::SearchAndResultsView(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_picker(picker), m_observer(this, [this] { render(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_feedbackBox = new QWidget();
    auto* feedbackLayout = new QVBoxLayout(m_feedbackBox);
    feedbackLayout->setContentsMargins(18, 0, 18, 8);
    m_feedback = new InsertionFeedbackView(appState);
    feedbackLayout->addWidget(m_feedback);
    column->addWidget(m_feedbackBox);

    m_body = new QStackedWidget();
    m_empty = new EmptyLibraryStateView(appState, picker);
    m_body->addWidget(m_empty);
    m_list = new QWidget();
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(18, 0, 18, 18);
    m_listLayout->setSpacing(8);
    // The stretch stays last, since arrange() inserts in front of it, and it keeps a short list at
    // the top.
    m_listLayout->addStretch(1);
    m_scroll = clearScrollArea(m_list);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    // The keys act only while this view shows (a hidden widget's shortcuts do not fire).
    const auto bind = [this](QKeySequence key, auto action) {
        auto* shortcut = new QShortcut(key, this);
        // Window-wide, so the keys work while the focus is in another widget of the same window,
        // such as a text field.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::Key_Down), [this] { moveSelection(1); });
    bind(QKeySequence(Qt::Key_Up), [this] { moveSelection(-1); });
    bind(QKeySequence(Qt::Key_Return), [this] { runSelected(); });
    // Qt tells the keypad's Enter from the main Return key, so both are bound.
    bind(QKeySequence(Qt::Key_Enter), [this] { runSelected(); });

    m_observer.observeHub(appState);
    // Of the picker's own state only the keyboard's selection shows here.
    m_observer.observe(picker.selectedResultID);
    // Comes last because render() uses the widgets built above.
    m_observer.renderNow();
}

bool SearchAndResultsView::showsList() const { return m_body->currentWidget() == m_scroll; }

QList<PickerResultRow*> SearchAndResultsView::rows() const {
    QList<PickerResultRow*> rows;
    for (QWidget* w : m_order)
        if (auto* row = qobject_cast<PickerResultRow*>(w)) rows.append(row);
    return rows;
}

QList<PickerSectionHeader*> SearchAndResultsView::headers() const {
    QList<PickerSectionHeader*> headers;
    for (QWidget* w : m_order)
        if (auto* header = qobject_cast<PickerSectionHeader*>(w)) headers.append(header);
    return headers;
}

// Rebuilds the sections only when the snapshot differs, so a render caused by a moved selection
// does not search and rank again.
const QList<PickerResultSection>& SearchAndResultsView::currentSections() {
    SectionInputs inputs = SectionInputs::of(m_appState);
    if (!m_sectionInputs || !(*m_sectionInputs == inputs)) {
        m_sections = m_picker.resultSections();
        m_sectionInputs = std::make_unique<SectionInputs>(std::move(inputs));
    }
    return m_sections;
}

void SearchAndResultsView::render() {
    currentSections();
    ViewObserver::setVisible(m_feedbackBox, m_appState.lastInsertionResult().has_value());
    const bool any = std::any_of(m_sections.begin(), m_sections.end(),
                                 [](const PickerResultSection& s) { return !s.results.isEmpty(); });
    QWidget* body = any ? static_cast<QWidget*>(m_scroll) : m_empty;
    if (m_body->currentWidget() != body) m_body->setCurrentWidget(body);

    const PickerTargetStatus status = m_picker.targetStatus();
    const QHash<QString, PromptCategory> categories = m_appState.categoriesByID();
    const auto selected = m_picker.selectedResult(m_sections);
    const QString selectedID = selected ? selected->id() : QString();

    QHash<QString, PickerResultRow*> rows;
    QHash<QString, PickerSectionHeader*> headers;
    QList<QWidget*> order;
    PickerResultRow* selectedRow = nullptr;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const PickerResultSection& section = m_sections[i];
        PickerSectionHeader* header = takeHeader(section.id);
        header->present(section.title, section.subtitle, i == 0);
        headers.insert(section.id, header);
        order.append(header);
        for (const PickerResult& result : section.results) {
            const QString id = result.id();
            // One card per id (an id listed twice shows once).
            if (rows.contains(id)) continue;
            // Taking a card removes it from m_rows, so what is left there after the loop is
            // exactly what is no longer listed.
            PickerResultRow* row = takeRow(id);
            row->present(result, status, categories);
            row->setSelected(id == selectedID);
            if (id == selectedID) selectedRow = row;
            rows.insert(id, row);
            order.append(row);
        }
    }
    // What is no longer listed waits, hidden, to be used again.
    for (PickerResultRow* row : std::as_const(m_rows)) {
        row->setSelected(false);
        m_spareRows.append(row);
    }
    // Unlisted headers stay filed under their section id, which takeHeader() stored as the object
    // name. arrange() hides them.
    for (PickerSectionHeader* header : std::as_const(m_headers)) headers.insert(header->objectName(), header);
    m_rows = rows;
    m_headers = headers;
    arrange(order);

    // Scrolls only when the selected id has changed and the keyboard has made a selection. A
    // library refresh that keeps the selection, or the default choice of the first result, leaves
    // the scroll position alone.
    const bool moved = selectedID != m_selectedID;
    m_selectedID = selectedID;
    if (moved && selectedRow && m_picker.selectedResultID()) revealSelection(selectedRow);
}

// Prefers the card that already shows this id, then a spare one, and makes a new card last. A
// reused spare still holds its former content until render() calls present().
PickerResultRow* SearchAndResultsView::takeRow(const QString& id) {
    if (PickerResultRow* row = m_rows.take(id)) return row;
    if (!m_spareRows.isEmpty()) return m_spareRows.takeLast();
    ++m_cardsMade;
    return new PickerResultRow(m_picker, m_list);
}

PickerSectionHeader* SearchAndResultsView::takeHeader(const QString& id) {
    if (PickerSectionHeader* header = m_headers.take(id)) return header;
    auto* header = new PickerSectionHeader(m_list);
    header->setObjectName(id);
    return header;
}

void SearchAndResultsView::arrange(const QList<QWidget*>& order) {
    if (order != m_order) {
        // Removing a widget from the layout neither hides nor deletes it, so visibility is set
        // separately below. One header and three cards take positions 0 to 3, with the stretch
        // after them.
        for (QWidget* w : std::as_const(m_order)) m_listLayout->removeWidget(w);
        for (qsizetype i = 0; i < order.size(); ++i) m_listLayout->insertWidget(int(i), order[i]);
    }
    for (QWidget* w : order) ViewObserver::setVisible(w, true);
    for (PickerResultRow* row : std::as_const(m_spareRows)) ViewObserver::setVisible(row, false);
    for (PickerSectionHeader* header : std::as_const(m_headers))
        if (!order.contains(header)) ViewObserver::setVisible(header, false);
    m_order = order;
}

void SearchAndResultsView::revealSelection(PickerResultRow* row) {
    // Cards just inserted have no final position until the layout has run, and scrolling needs it.
    m_listLayout->activate();
    m_scroll->ensureWidgetVisible(row, 0, 8);
    // The first card of a section brings its header along.
    const qsizetype at = m_order.indexOf(row);
    if (at > 0 && qobject_cast<PickerSectionHeader*>(m_order[at - 1])) m_scroll->ensureWidgetVisible(m_order[at - 1], 0, 0);
}

void SearchAndResultsView::moveSelection(int delta) {
    if (!showsList()) return;
    // Uses the sections as last rendered, so a step matches what the user sees. The view is not
    // updated here: the changed selectedResultID brings the next render.
    m_picker.moveSelection(m_sections, delta);
}

void SearchAndResultsView::runSelected() {
    if (!showsList()) return;
    // With no explicit selection this opens the first result, the one render() has marked as
    // selected.
    if (const auto selected = m_picker.selectedResult(m_sections)) m_picker.openResult(*selected);
}
