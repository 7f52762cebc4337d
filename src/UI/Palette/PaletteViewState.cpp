/*
 * Answers what the palette's views ask and carries out what they request, reading and writing the
 * hub behind m_appState, so that no second copy of its values can go stale here. A view reads
 * sections(), statusRow() and the footer's values; a click or a key calls an action, which changes
 * the hub or goes to its share gate. Keyboard movement walks the same sections() that describe the
 * list, so the highlight follows their order. A changed search text or category also queues a
 * check of the selection.
 */
#include "UI/Palette/PaletteViewState.h"

#include "State/AppState.h"
#include "Utilities/PromptTemplateParser.h"

#include <QPointer>
#include <QSet>

PaletteViewState::PaletteViewState(AppState& appState, QObject* parent) : ObservableObject(parent), m_appState(appState) {
    // A new search text or filter may leave nothing visible: the selection follows once the new
    // value is stored (an announcement comes before it).
    QPointer<PaletteViewState> self(this);
    // Each subscription keeps its own `first` flag, and the first call it gets only uses that flag
    // up; later calls count as changes. The object may be gone before the queued call runs, so
    // self is tested a second time there.
    auto ensureLater = [self](bool& first) {
        if (std::exchange(first, false) || !self) return;
        QMetaObject::invokeMethod(
            self, [self] { if (self) self->m_appState.ensurePromptSelection(); }, Qt::QueuedConnection);
    };
    m_subscriptions.push_back(appState.query.subscribe([ensureLater, first = true](const QString&) mutable { ensureLater(first); }));
    m_subscriptions.push_back(appState.selectedCategoryID.subscribe(
        [ensureLater, first = true](const std::optional<QString>&) mutable { ensureLater(first); }));
}

PaletteViewState::~PaletteViewState() = default;

bool PaletteViewState::isSearching() const { return !m_appState.query().trimmed().isEmpty(); }

// Prompts are compared by id through a set, so the visible list is walked once and keeps its
// order.
QList<PromptItem> PaletteViewState::nonRecentPrompts() const {
    QSet<QString> recent;
    for (const PromptItem& p : m_appState.recentPromptItems()) recent.insert(p.id);
    QList<PromptItem> rest;
    for (const PromptItem& p : m_appState.visiblePrompts())
        if (!recent.contains(p.id)) rest.append(p);
    return rest;
}

QList<PaletteViewState::Section> PaletteViewState::sections() const {
    // A search without a match still gives this one section, with no prompts in it.
    if (isSearching()) return {Section{QStringLiteral("matches"), QStringLiteral("Matches"), m_appState.visiblePrompts().toList()}};
    QList<Section> list;
    const QList<PromptItem> recent = m_appState.recentPromptItems();
    if (!recent.isEmpty()) list.append(Section{QStringLiteral("recent"), QStringLiteral("Recent"), recent});
    // Added even when it is empty, as when every visible prompt is also a recent one.
    list.append(Section{QStringLiteral("all"), QStringLiteral("All Prompts"), nonRecentPrompts()});
    return list;
}

std::optional<QString> PaletteViewState::categoryName(const PromptItem& prompt) const {
    // Held in a local so that the iterator and the end it is compared with belong to one container
    // that lives until the return.
    const auto categories = m_appState.categoriesByID();
    const auto found = categories.constFind(prompt.categoryID);
    if (found == categories.cend()) return std::nullopt;
    return found->name;
}

QString PaletteViewState::focusedAppLine() const {
    const auto& target = m_appState.focusedTarget();
    if (target && target->applicationName && !target->applicationName->isEmpty()) return *target->applicationName;
    return noAppLine;
}

bool PaletteViewState::permissionsNeeded() const {
    return !m_appState.permissions().accessibilityGranted() || !m_appState.permissions().postEventGranted();
}

PaletteViewState::StatusRow PaletteViewState::statusRow() const {
    if (const auto& banner = m_appState.shareConfirmation()) return {StatusKind::banner, banner->title, false};
    // A failed insertion is marked as an error. Any stored result also keeps the hint below from
    // showing, even while no target is captured.
    if (const auto& result = m_appState.lastInsertionResult()) return {StatusKind::result, result->message, !result->succeeded};
    if (!m_appState.focusedTarget()) return {StatusKind::hint, noTargetHint, false};
    return {};
}

bool PaletteViewState::hasSelection() const { return m_appState.selectedPrompt().has_value(); }

// The gate is asked without a key here, but with the selected prompt's key in shareTitle(). While
// something else is being shared, the button can thus be disabled and still read "Share".
bool PaletteViewState::canShare() const { return hasSelection() && !m_appState.shareGate().isSharing(); }

QString PaletteViewState::shareTitle() const {
    const auto selected = m_appState.selectedPrompt();
    if (selected && m_appState.shareGate().isSharing(ShareGate::key(*selected))) return QStringLiteral("Sharing...");
    return QStringLiteral("Share");
}

bool PaletteViewState::showsVariableForm() const { return m_appState.activeVariablePrompt().has_value(); }

void PaletteViewState::browseLibrary() {
    m_appState.dismissPalette();
    // Set before the invocation below, so that the destination and the search focus are in place
    // when it runs.
    m_appState.rootDestination = AppState::RootDestination::library;
    m_appState.pickerAutoFocusSearch = true;
    m_appState.handlePaletteInvocation(true);
}

void PaletteViewState::copySelected() {
    if (const auto selected = m_appState.selectedPrompt()) m_appState.copy(*selected);
}

void PaletteViewState::shareSelected() {
    if (const auto selected = m_appState.selectedPrompt()) sharePrompt(*selected);
}

void PaletteViewState::insertSelected() {
    if (const auto selected = m_appState.selectedPrompt()) m_appState.use(*selected);
}

void PaletteViewState::close() { m_appState.dismissPalette(); }

void PaletteViewState::insert(const PromptItem& prompt) { m_appState.use(prompt); }

void PaletteViewState::copy(const PromptItem& prompt) { m_appState.copy(prompt); }

bool PaletteViewState::sharePrompt(const PromptItem& prompt) { return m_appState.shareGate().sharePrompt(prompt); }

bool PaletteViewState::shareCategory(const PromptCategory& category) {
    return m_appState.shareGate().shareCategory(category);
}

void PaletteViewState::selectCategory(const std::optional<QString>& categoryID) {
    // Written only when it differs, so choosing the current category again announces nothing and
    // queues no selection check.
    if (m_appState.selectedCategoryID() != categoryID) m_appState.selectedCategoryID = categoryID;
}

void PaletteViewState::selectPrompt(const QString& promptID) {
    if (m_appState.selectedPromptID() != promptID) m_appState.selectedPromptID = promptID;
}

void PaletteViewState::moveSelection(int delta) {
    QStringList rows;
    for (const Section& section : sections())
        for (const PromptItem& p : section.prompts) rows.append(p.id);
    // Without rows the upper bound of the clamp below would be -1, under its lower bound of 0,
    // which std::clamp does not allow.
    if (rows.isEmpty() || delta == 0) return;
    // -1 means no selection, or a selected prompt that the list does not show, such as one hidden
    // by the filter.
    const qsizetype current = m_appState.selectedPromptID() ? rows.indexOf(*m_appState.selectedPromptID()) : -1;
    qsizetype next;
    // With five rows and no highlight, Down gives row 0 and Up row 4. From row 3 a delta of 4
    // gives 7, cut to 4; from row 1 a delta of -3 gives -2, raised to 0.
    if (current < 0) next = delta > 0 ? 0 : rows.size() - 1;
    else next = std::clamp<qsizetype>(current + delta, 0, rows.size() - 1);
    selectPrompt(rows[next]);
}

QString PaletteViewState::filledText(const PromptItem& prompt) const {
    return PromptTemplateParser::render(prompt.text, m_appState.variableValues());
}

QString PaletteViewState::variableValue(const QString& name) const { return m_appState.variableValues().value(name); }

void PaletteViewState::setVariableValue(const QString& name, const QString& value) {
    // The change is made in a copy and the whole map assigned back, so that it goes through the
    // published value. An earlier value of the same name is replaced.
    QMap<QString, QString> values = m_appState.variableValues();
    values.insert(name, value);
    m_appState.variableValues = std::move(values);
}

void PaletteViewState::back() {
    m_appState.activeVariablePrompt = std::nullopt;
    m_appState.variableValues = QMap<QString, QString>();
}

void PaletteViewState::confirm() { m_appState.confirmVariableAction(); }
