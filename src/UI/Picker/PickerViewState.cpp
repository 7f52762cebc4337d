/*
 * Turns the hub's library, query, permissions and account into what the picker panel shows, and
 * sends the panel's actions back to the hub. Derived values are worked out from the hub and the
 * published fields when asked for; the sidebar counts are the one result kept between calls. A
 * view takes its list from resultSections() and hands the same sections to selectedResult() and
 * moveSelection(), so that the selection follows what is on screen. copySkill(), shareResult() and
 * their like look the item up again by id and act on the library's copy.
 */
#include "UI/Picker/PickerViewState.h"

#include "Services/Delivery/AccessibilityService.h"
#include "State/AppState.h"
#include "UI/Editors/SkillEditorController.h"
#include "Utilities/PromptSearchRanker.h"
#include "Utilities/PromptTemplateParser.h"
#include "Utilities/SkillSearchRanker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

#include <algorithm>

PickerViewState::PickerViewState(AppState& appState, QObject* parent) : ObservableObject(parent), m_appState(appState) {
    // A new search starts at its best result.
    m_querySubscription = appState.query.subscribeToAssignments([this](const QString& query) {
        // Compares the assigned text with what the hub holds at that moment, so assigning the same
        // text again keeps the keyboard's selection. A different text drops it, and
        // selectedResult() then falls back to the first result.
        if (query == m_appState.query()) return;
        if (selectedResultID()) selectedResultID = std::nullopt;
    });
}

// These values repeat the initialisers in the header, so a default changed there must be changed
// here too. The cached counts, the query subscription and quitAction are not touched and outlive a
// reset.
void PickerViewState::reset() {
    searchFocused = false;
    window = QPointer<QWindow>();
    route = PickerPanelRoute::picker;
    editorReturnRoute = PickerPanelRoute::picker;
    libraryQuery = QString();
    libraryFilter = LibraryFilter::all();
    libraryFillPrompt = std::nullopt;
    libraryFillValues = QMap<QString, QString>();
    selectedResultID = std::nullopt;
}

std::optional<QString> PickerViewState::sharingTargetID() const { return m_appState.shareGate().sharingTargetID(); }

// The operation is moved through to the gate, and the result is the gate's own answer, since this
// class keeps no share state.
bool PickerViewState::beginSharing(const QString& targetID, std::function<QCoro::Task<>()> operation) {
    return m_appState.shareGate().beginSharing(targetID, std::move(operation));
}
bool PickerViewState::sharePrompt(const PromptItem& prompt) { return m_appState.shareGate().sharePrompt(prompt); }
bool PickerViewState::shareSkill(const SkillItem& skill) { return m_appState.shareGate().shareSkill(skill); }
bool PickerViewState::shareCategory(const PromptCategory& category) {
    return m_appState.shareGate().shareCategory(category);
}

// Chooses between two layouts. A blank query with at least one recent item gives a single Recent
// section; a typed query, or a blank one with nothing recent, gives Prompts and Skills. Empty
// sections are left out, so an empty list means there is nothing to show.
QList<PickerResultSection> PickerViewState::resultSections() const {
    const QString syncTitle = m_appState.libraryStore().currentSyncState().title();
    // A query of white space alone counts as blank, so it brings up the recent items just as an
    // empty one does.
    if (m_appState.query().trimmed().isEmpty()) {
        const QList<PickerResult> recent = recentPickerResults();
        if (!recent.isEmpty())
            return {PickerResultSection{QStringLiteral("recent"), QStringLiteral("Recent"), syncTitle, recent.mid(0, recentLimit)}};
    }
    QList<PickerResultSection> sections;
    // Only the rows a section shows are put in order.
    QList<PickerResult> prompts;
    for (const PromptItem& prompt : m_appState.visiblePrompts().first(sectionLimit)) prompts.append(PickerResult::prompt(prompt));
    QList<PickerResult> skills;
    for (const SkillItem& skill : m_appState.visibleSkills().first(sectionLimit)) skills.append(PickerResult::skill(skill));
    if (!prompts.isEmpty())
        sections.append({QStringLiteral("prompts"), QStringLiteral("Prompts"), syncTitle, prompts});
    if (!skills.isEmpty())
        sections.append({QStringLiteral("skills"), QStringLiteral("Skills"), QStringLiteral("Reusable instructions"), skills});
    return sections;
}

// Merges the two usage histories into one list, newest first. Each record is matched by id with
// the current library item, and a record whose item is gone yields no row. The list is returned
// uncut; resultSections() applies recentLimit afterwards, so missing items take up none of the
// eight places.
QList<PickerResult> PickerViewState::recentPickerResults() const {
    // Two items with one id: the first in library order is the one kept.
    QHash<QString, PromptItem> prompts;
    for (const PromptItem& prompt : m_appState.libraryStore().currentPrompts())
        if (!prompts.contains(prompt.id)) prompts.insert(prompt.id, prompt);
    QHash<QString, SkillItem> skills;
    for (const SkillItem& skill : m_appState.libraryStore().currentSkills())
        if (!skills.contains(skill.id)) skills.insert(skill.id, skill);

    struct Use {
        PickerResult result;
        QDateTime at;
    };
    std::vector<Use> uses;
    const RecentUsageRecording& recents = m_appState.recents();
    for (const RecentPromptRecord& record : recents.recentPromptRecords()) {
        const auto found = prompts.constFind(record.id);
        if (found != prompts.constEnd()) uses.push_back({PickerResult::prompt(*found), record.lastUsedAt});
    }
    for (const RecentSkillRecord& record : recents.recentSkillRecords()) {
        const auto found = skills.constFind(record.id);
        if (found != skills.constEnd()) uses.push_back({PickerResult::skill(*found), record.lastUsedAt});
    }
    // Stable, so uses with the same time keep the order they were pushed in, prompts before
    // skills. Prompts used at 10:00 and 09:50 and a skill used at 10:05 come out as the skill, the
    // 10:00 prompt, then the 09:50 prompt.
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.at > b.at; });
    QList<PickerResult> results;
    results.reserve(qsizetype(uses.size()));
    for (Use& use : uses) results.append(std::move(use.result));
    return results;
}

// Builds the sections in full to answer, so a caller that already holds them does better to test
// its own list.
bool PickerViewState::hasResults() const {
    const auto sections = resultSections();
    return std::any_of(sections.begin(), sections.end(), [](const PickerResultSection& s) { return !s.results.isEmpty(); });
}

// Lists prompts before skills; the two kinds are ranked apart and not merged by relevance. A blank
// search keeps the library's own order, while typed text leaves the order to the rankers. Unlike
// resultSections(), nothing is cut to a limit here.
QList<PickerResult> PickerViewState::libraryResults() const {
    const QString text = libraryQuery().trimmed();
    const LibraryFilter filter = libraryFilter();
    const PromptLibraryProviding& library = m_appState.libraryStore();
    QList<PickerResult> results;
    if (filter.includesPrompts()) {
        const bool inCategory = filter.kind() == LibraryFilter::Kind::category;
        const QList<PromptItem> prompts = library.currentPrompts();
        if (text.isEmpty()) {
            for (const PromptItem& prompt : prompts)
                if (!inCategory || prompt.categoryID == filter.categoryID()) results.append(PickerResult::prompt(prompt));
        } else {
            // The store's whole list, narrowed by the ranking itself: ranking a narrowed copy would
            // make the search data of the rest anew at the next keystroke of the picker.
            const auto ranked = PromptSearchRanker::rankedPrompts(
                text, prompts, m_appState.categoriesByID(), m_appState.recents().recentIDs(),
                inCategory ? std::optional<QString>(filter.categoryID()) : std::nullopt);
            for (const PromptItem& prompt : ranked) results.append(PickerResult::prompt(prompt));
        }
    }
    if (filter.includesSkills()) {
        const QList<SkillItem> skills = library.currentSkills();
        if (text.isEmpty()) {
            for (const SkillItem& skill : skills) results.append(PickerResult::skill(skill));
        } else {
            for (const SkillItem& skill : SkillSearchRanker::rankedSkills(text, skills, m_appState.recents().recentSkillIDs()))
                results.append(PickerResult::skill(skill));
        }
    }
    return results;
}

QString PickerViewState::libraryFilterTitle() const {
    const LibraryFilter filter = libraryFilter();
    switch (filter.kind()) {
    case LibraryFilter::Kind::skills: return QStringLiteral("Skills");
    case LibraryFilter::Kind::prompts: return QStringLiteral("Prompts");
    case LibraryFilter::Kind::all: return QStringLiteral("All Library Items");
    case LibraryFilter::Kind::category: {
        const auto categories = m_appState.categoriesByID();
        const auto found = categories.constFind(filter.categoryID());
        // The filter may still name a category that the library has dropped, so a general word is
        // used when the look-up fails.
        return found == categories.constEnd() ? QStringLiteral("Category") : found->name;
    }
    }
    return QString();
}

// The first check that fails is the one reported: permissions, then a captured field, then the
// kind of field. The null check must stay ahead of the secure-field test, which dereferences the
// target.
PickerTargetStatus PickerViewState::targetStatus() const {
    const PermissionsService& permissions = m_appState.permissions();
    if (!permissions.accessibilityGranted() || !permissions.postEventGranted())
        return PickerTargetStatus::unavailable(QStringLiteral("Permissions needed"),
                                               QStringLiteral("Grant permissions before using insert."),
                                               QStringLiteral("hand.raised"), Theme::Role::orange);
    // A shared pointer of its own keeps the target alive through the checks below, even if the hub
    // lets go of it.
    const std::shared_ptr<FocusedTarget> target = m_appState.focusedTarget();
    if (!target)
        return PickerTargetStatus::unavailable(
            QStringLiteral("No editable field captured"),
            QStringLiteral("Click a text field, then press ") + m_appState.preferences().preferredShortcut().displayLabel() +
                QStringLiteral("."),
            QStringLiteral("exclamationmark.circle"), Theme::Role::orange);
    if (AccessibilityService::isSecureField(*target))
        return PickerTargetStatus::unavailable(QStringLiteral("Password fields are not supported"),
                                               QStringLiteral("Copy instead if you need to paste manually."),
                                               QStringLiteral("lock.circle"), Theme::Role::red);
    return PickerTargetStatus::ready(target->applicationName.value_or(QStringLiteral("the selected app")));
}

QString PickerViewState::statusLine() const {
    if (const auto issue = m_appState.configurationIssue()) return *issue;
    // The first call gets the observable, the second reads its value. An empty email or display
    // name counts as missing, so a user with an empty email is shown by display name, and one with
    // neither as "Signed in".
    const auto user = m_appState.authService().signedInUser()();
    if (!user) return QStringLiteral("Sign in to sync your library");
    if (user->email && !user->email->isEmpty()) return *user->email;
    if (user->displayName && !user->displayName->isEmpty()) return *user->displayName;
    return QStringLiteral("Signed in");
}

// A configuration issue counts as signed out even when a user is present: libraryPrompt(),
// librarySkill() and shareLibraryCategory() then find nothing, and middle() no longer reaches the
// search.
bool PickerViewState::signedIn() const {
    return m_appState.authService().signedInUser()().has_value() && !m_appState.configurationIssue().has_value();
}

// The order of the tests is the priority. An open variable form wins even when the user is signed
// out or a permission is missing, and permissions come up only once someone is signed in.
PickerViewState::Middle PickerViewState::middle() const {
    if (m_appState.activeVariablePrompt()) return Middle::variableForm;
    if (!signedIn()) return Middle::signIn;
    const PermissionsService& permissions = m_appState.permissions();
    if (!permissions.accessibilityGranted() || !permissions.postEventGranted()) return Middle::permissions;
    return Middle::searchAndResults;
}

// One walk finds both answers: it returns at the selected id and remembers the first result for
// when the id is unset or not listed. With results a, b and c, the id b gives b, while no id or an
// unknown one gives a.
std::optional<PickerResult> PickerViewState::selectedResult(const QList<PickerResultSection>& sections) const {
    const PickerResult* first = nullptr;
    for (const PickerResultSection& section : sections)
        for (const PickerResult& result : section.results) {
            if (!first) first = &result;
            if (selectedResultID() && result.id() == *selectedResultID()) return result;
        }
    if (!first) return std::nullopt;
    return *first;
}

void PickerViewState::moveSelection(const QList<PickerResultSection>& sections, int delta) {
    // The sections are flattened into one run of ids, so a step down from the last row of one
    // section reaches the first row of the next.
    QStringList ids;
    for (const PickerResultSection& section : sections)
        for (const PickerResult& result : section.results) ids.append(result.id());
    if (ids.isEmpty()) return;
    const auto current = selectedResult(sections);
    // With nothing selected yet, selectedResult() gives the first result, so the first step down
    // lands on the second row. A step up instead stays on the first row and records its id.
    const qsizetype at = current ? ids.indexOf(current->id()) : 0;
    // In a list of three, a step down from index 2 gives 3 and is clamped to 2; a step up from 0
    // gives -1 and is clamped to 0.
    const qsizetype to = std::clamp<qsizetype>(at + delta, 0, ids.size() - 1);
    if (selectedResultID() != ids[to]) selectedResultID = ids[to];
}

void PickerViewState::openResult(const PickerResult& result) {
    // Readiness is read at the moment of opening, not taken from the card, so a target lost since
    // the last render leads to a copy instead of an insert.
    const bool ready = targetStatus().isReady();
    if (const PromptItem* prompt = result.promptItem()) {
        if (ready) insertPrompt(*prompt);
        else copyPrompt(*prompt);
    } else if (const SkillItem* skill = result.skillItem()) {
        if (ready) insertSkill(*skill);
        else copySkill(*skill);
    }
}

void PickerViewState::insertPrompt(const PromptItem& prompt) {
    m_appState.selectedPromptID = prompt.id;
    m_appState.use(prompt);
}

void PickerViewState::copyPrompt(const PromptItem& prompt) {
    m_appState.selectedPromptID = prompt.id;
    m_appState.copy(prompt);
}

void PickerViewState::openNewPromptEditor(PickerPanelRoute returnRoute) {
    // The way back is recorded before the route changes, so an observer of the route already finds
    // the right value. Clearing the prompt closes Fill & Copy; its values may stay, as
    // copyPromptFromLibrary() replaces them at the next opening.
    editorReturnRoute = returnRoute;
    libraryFillPrompt = std::nullopt;
    route = PickerPanelRoute::newPrompt;
}

void PickerViewState::openSkillEditor() {
    // The skill editor is shown by a shared controller and is not a route of this panel, so the
    // palette is dismissed first.
    m_appState.dismissPalette();
    SkillEditorController::shared().show(m_appState);
}

void PickerViewState::editorCancelled() { route = editorReturnRoute(); }

void PickerViewState::editorSaved() {
    // The search and the filter are set before the route, so the library does not open on a
    // leftover search or category that could hide the saved prompt.
    libraryQuery = QString();
    libraryFilter = LibraryFilter::prompts();
    route = PickerPanelRoute::library;
}

void PickerViewState::quit() {
    if (quitAction) {
        quitAction();
        return;
    }
    // After the click that asked for it has been handled.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// MARK: the library

QString PickerViewState::librarySearchPlaceholder() const {
    return QStringLiteral("Search ") + libraryFilterTitle().toLower() + QStringLiteral("...");
}

bool PickerViewState::librarySearchIsBlank() const { return libraryQuery().trimmed().isEmpty(); }

// A category that is gone gives none here, where libraryFilterTitle() still gives a general word:
// a title is needed in any case, a share is not.
std::optional<PromptCategory> PickerViewState::libraryFilterCategory() const {
    const LibraryFilter filter = libraryFilter();
    if (filter.kind() != LibraryFilter::Kind::category) return std::nullopt;
    const auto categories = m_appState.categoriesByID();
    const auto found = categories.constFind(filter.categoryID());
    if (found == categories.constEnd()) return std::nullopt;
    return *found;
}

int PickerViewState::LibraryCounts::count(const LibraryFilter& filter) const {
    switch (filter.kind()) {
    case LibraryFilter::Kind::all: return prompts + skills;
    case LibraryFilter::Kind::prompts: return prompts;
    case LibraryFilter::Kind::skills: return skills;
    // A category without prompts has no entry in the hash, and value() then gives 0.
    case LibraryFilter::Kind::category: return promptsByCategory.value(filter.categoryID());
    }
    return 0;
}

// Qt lists share their data until written to, and the held copy forces a changed list onto new
// data. The same pointer and size therefore mean the same prompts, and the last counts still hold.
PickerViewState::LibraryCounts PickerViewState::libraryCounts() const {
    const QList<PromptItem> prompts = m_appState.libraryStore().currentPrompts();
    const QList<SkillItem> skills = m_appState.libraryStore().currentSkills();
    // For skills the size is enough, because only their number is counted. Prompts need the data
    // check too: moving one to another category leaves the size as it was.
    const bool unchanged = m_counts && prompts.constData() == m_countedPrompts.constData() &&
                           prompts.size() == m_countedPrompts.size() && skills.size() == m_countedSkills.size();
    if (unchanged) return *m_counts;
    LibraryCounts counts;
    counts.prompts = int(prompts.size());
    counts.skills = int(skills.size());
    // An id met for the first time starts at 0, so prompts in categories a, a and b give 2 for a
    // and 1 for b.
    for (const PromptItem& prompt : prompts) ++counts.promptsByCategory[prompt.categoryID];
    m_countedPrompts = prompts;
    m_countedSkills = skills;
    m_counts = counts;
    return counts;
}

int PickerViewState::libraryItemCount(const LibraryFilter& filter) const { return libraryCounts().count(filter); }

QString PickerViewState::itemCountText(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

namespace {
// Gives a copy of the first match, which agrees with recentPickerResults() on which of two items
// with one id counts.
template <typename Item>
std::optional<Item> itemWithID(const QList<Item>& items, const QString& id) {
    for (const Item& item : items)
        if (item.id == id) return item;
    return std::nullopt;
}
} // namespace

std::optional<PromptItem> PickerViewState::libraryPrompt(const QString& id) const {
    if (!signedIn()) return std::nullopt;
    return itemWithID(m_appState.libraryStore().currentPrompts(), id);
}

std::optional<SkillItem> PickerViewState::librarySkill(const QString& id) const {
    if (!signedIn()) return std::nullopt;
    return itemWithID(m_appState.libraryStore().currentSkills(), id);
}

// Takes only the id from the argument. The text comes from the library's current item, so an edit
// made since the row was drawn is what gets inserted.
bool PickerViewState::insertPromptAsWritten(const PromptItem& prompt) {
    const auto current = libraryPrompt(prompt.id);
    if (current) {
        m_appState.selectedPromptID = current->id;
        m_appState.insertRaw(*current);
    }
    return current.has_value();
}

// The hub's copy and use take prompts as well; the parameter type of actOnSkill() picks their
// overloads for skills.
bool PickerViewState::copySkill(const SkillItem& skill) { return actOnSkill(skill, &AppState::copy); }
bool PickerViewState::insertSkill(const SkillItem& skill) { return actOnSkill(skill, &AppState::use); }

bool PickerViewState::actOnSkill(const SkillItem& skill, void (AppState::*action)(const SkillItem&)) {
    const auto current = librarySkill(skill.id);
    // A failed look-up leaves the former selection as it was.
    if (current) {
        m_appState.selectedSkillID = current->id;
        (m_appState.*action)(*current);
    }
    return current.has_value();
}

// False has two sources: the item was not found, in which case the gate is not asked, or the gate
// itself answered false.
bool PickerViewState::shareResult(const PickerResult& result) {
    if (const PromptItem* prompt = result.promptItem()) {
        const auto current = libraryPrompt(prompt->id);
        return current && sharePrompt(*current);
    }
    const auto current = librarySkill(result.skillItem()->id);
    return current && shareSkill(*current);
}

bool PickerViewState::shareLibraryCategory(const PromptCategory& category) {
    if (!signedIn()) return false;
    const auto categories = m_appState.categoriesByID();
    const auto found = categories.constFind(category.id);
    return found != categories.constEnd() && shareCategory(*found);
}

// True means that the request was taken up, either by copying or by opening Fill & Copy, so it
// does not prove that anything has reached the clipboard.
bool PickerViewState::copyPromptFromLibrary(const PromptItem& prompt) {
    const auto current = libraryPrompt(prompt.id);
    if (!current) return false;
    m_appState.selectedPromptID = current->id;
    const QList<VariableToken> names = PromptTemplateParser::variables(current->text);
    if (!names.isEmpty()) {
        libraryFillPrompt = *current;
        // Keyed by name, so a placeholder used twice in the text gets one entry and is filled
        // once.
        QMap<QString, QString> empty;
        for (const VariableToken& token : names) empty.insert(token.name, QString());
        libraryFillValues = empty;
        return true;
    }
    const QMap<QString, QString> none;
    m_appState.performCopy(RenderedPrompt{*current, PromptTemplateParser::render(current->text, none), none});
    return true;
}

// Renders the prompt as it was when Fill & Copy opened, so the typed values fit the placeholders
// they were typed for. An edit made in the library since then is not picked up; the library is
// asked only whether the id still exists.
void PickerViewState::confirmLibraryFillCopy() {
    if (!libraryFillPrompt()) return;
    const PromptItem prompt = *libraryFillPrompt();
    const QMap<QString, QString> values = libraryFillValues();
    if (libraryPrompt(prompt.id))
        m_appState.performCopy(RenderedPrompt{prompt, PromptTemplateParser::render(prompt.text, values), values});
    dismissLibraryFill();
}

void PickerViewState::dismissLibraryFill() {
    libraryFillPrompt = std::nullopt;
    libraryFillValues = QMap<QString, QString>();
}

void PickerViewState::setLibraryFillValue(const QString& name, const QString& value) {
    QMap<QString, QString> values = libraryFillValues();
    // value() gives an empty string for an unknown name too, so without contains() a first empty
    // value would be taken for unchanged and not stored.
    if (values.contains(name) && values.value(name) == value) return;
    values.insert(name, value);
    // The whole map is assigned back, because changing the local copy alone would not reach the
    // published field.
    libraryFillValues = values;
}

// Parsed from the open prompt at each call, so there is no second list to keep in step with
// libraryFillPrompt.
QList<VariableToken> PickerViewState::libraryFillVariables() const {
    if (!libraryFillPrompt()) return {};
    return PromptTemplateParser::variables(libraryFillPrompt()->text);
}
