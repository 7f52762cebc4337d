/*
 * Keeps the state of a prompt being written and turns user actions into requests to the library
 * store and the optimizer. Saving, creating a category and optimizing share one shape: test the
 * guard, copy the input, raise a busy flag, then hand EditorRequest the work and its callbacks,
 * which lower the flag and set statusMessage on failure. The copies matter because the user can go
 * on typing while a request runs. The draft holds AppState by reference, so that state must
 * outlive it.
 */
#include "UI/Editors/PromptDraft.h"

#include "State/AppState.h"
#include "UI/Editors/EditorRequest.h"
#include "UI/Editors/StorableText.h"
#include "Utilities/PromptTemplateParser.h"


namespace {
// Ids are kept in list order, so followCategoryList sees an added, removed or moved category as a
// change, but not a renamed one.
QStringList idsOf(const QList<PromptCategory>& categories) {
    QStringList ids;
    ids.reserve(categories.size());
    for (const PromptCategory& c : categories) ids.append(c.id);
    return ids;
}
} // namespace

PromptDraft::PromptDraft(AppState& appState, QObject* parent) : ObservableObject(parent), m_appState(appState) {}

PromptDraft::~PromptDraft() = default;

QString PromptDraft::trimmed(const QString& text) { return text.trimmed(); }

QString PromptDraft::normalizedVariableName(const QString& typed) {
    const QString name = typed.trimmed();
    QString normalized;
    normalized.reserve(name.size());
    bool inSpace = false;
    // Trimming first means no "_" comes from outer space: " first   name " gives "first_name". A
    // typed underscore is kept as it is, so "a _b" gives "a__b".
    for (const QChar c : name) {
        if (c.isSpace()) {
            if (!inSpace) normalized.append(u'_');
            inSpace = true;
            continue;
        }
        inSpace = false;
        normalized.append(c);
    }
    return normalized;
}

// A location equal to the length passes, since that is a caret at the end. For a text of 5 units,
// {5, 0} is accepted and {3, 3} is refused because it would end at 6.
std::optional<TextRange> PromptDraft::validSelection(const std::optional<TextRange>& range, qsizetype length) {
    if (!range || range->location < 0 || range->length < 0 || range->location > length ||
        range->location + range->length > length)
        return std::nullopt;
    return range;
}

QList<PromptCategory> PromptDraft::categories() const { return m_appState.libraryStore().currentCategories(); }

// Searches the store's present list on each call, so a chosen category that has since left the
// list makes canSave() false although selectedCategoryID is still set.
bool PromptDraft::categoryExists(const QString& id) const {
    if (id.isEmpty()) return false;
    for (const PromptCategory& c : categories())
        if (c.id == id) return true;
    return false;
}

bool PromptDraft::canSave() const {
    return !trimmed(title()).isEmpty() && !trimmed(text()).isEmpty() && categoryExists(selectedCategoryID()) && !isSaving();
}

bool PromptDraft::canCreateCategory() const { return !trimmed(newCategoryName()).isEmpty() && !isSavingCategory(); }

bool PromptDraft::canInsertVariable() const { return !trimmed(variableName()).isEmpty(); }

bool PromptDraft::canOptimize() const { return !isOptimizing() && !trimmed(text()).isEmpty(); }

QList<VariableToken> PromptDraft::variables() const { return PromptTemplateParser::variables(text()); }

void PromptDraft::takeInitialCategory() {
    // The hub's filter is taken without a look at the category list; canSave() does that check
    // later. Both paths overwrite the current choice, unlike fillEmptyCategory().
    if (const auto& chosen = m_appState.selectedCategoryID()) {
        selectedCategoryID = *chosen;
        return;
    }
    const QList<PromptCategory> list = categories();
    selectedCategoryID = list.isEmpty() ? QString() : list.front().id;
}

void PromptDraft::fillEmptyCategory() {
    if (!selectedCategoryID().isEmpty()) return;
    const QList<PromptCategory> list = categories();
    if (!list.isEmpty()) selectedCategoryID = list.front().id;
}

void PromptDraft::followCategoryList() {
    m_followedCategoryIDs = idsOf(categories());
    // A repeated call refreshes the remembered ids but must not connect again, or one announcement
    // would be handled twice.
    if (std::exchange(m_following, true)) return;
    ObservableObject* library = m_appState.libraryStore().announcer();
    if (!library) return;
    connect(library, &ObservableObject::objectWillChange, this, [this] {
        // The announcement comes before the new list is stored.
        QPointer<PromptDraft> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self) return;
                QStringList ids = idsOf(self->categories());
                // Announcements that leave the ids as they were end here, so the empty choice is
                // filled only after a real change of the list.
                if (ids == self->m_followedCategoryIDs) return;
                self->m_followedCategoryIDs = std::move(ids);
                self->fillEmptyCategory();
            },
            Qt::QueuedConnection);
    });
}

void PromptDraft::savePrompt(std::function<void()> onSaved) {
    if (!canSave()) return;
    // The trimmed values are what is stored and also what the retry id is matched against, so
    // adding a space at the end of the title after a failed save still counts as the same prompt.
    const QString savedTitle = trimmed(title());
    const QString savedText = trimmed(text());
    const QString categoryID = selectedCategoryID();
    const QStringList content{savedTitle, savedText, categoryID};
    if (!StorableText::isStorable(content)) {
        statusMessage = EditorStatusMessage{StorableText::unstorableMessage, true};
        return;
    }
    const QString documentID = m_promptID.idFor(content);
    // Set at once: a second press before the task starts finds the draft busy.
    isSaving = true;
    statusMessage = std::nullopt;
    EditorRequest::start<PromptItem>(
        this, m_appState,
        [=](AppState& state) { return state.libraryStore().createPrompt(savedTitle, savedText, categoryID, documentID); },
        [categoryID](AppState& state, const PromptItem& created) {
            // This step captures the category id and not the draft, so it does not depend on the
            // draft still being there.
            state.query = QString();
            state.selectedCategoryID = categoryID;
            state.selectedPromptID = created.id;
        },
        [this, onSaved = std::move(onSaved)](const PromptItem&) {
            m_promptID.succeeded();
            isSaving = false;
            // Runs last because it may close the view that owns this draft; nothing after it may
            // use a member.
            if (onSaved) onSaved();
        },
        [this, content, documentID](const QString& message) {
            // Records the content that was sent, not the present fields, which may have been
            // edited during the save.
            m_promptID.failed(content, documentID);
            isSaving = false;
            statusMessage = EditorStatusMessage{message, true};
        });
}

void PromptDraft::createCategory() {
    if (!canCreateCategory()) return;
    const QString name = trimmed(newCategoryName());
    const QString color = selectedCategoryColor();
    const QStringList content{name, color};
    if (!StorableText::isStorable(content)) {
        statusMessage = EditorStatusMessage{StorableText::unstorableMessage, true};
        return;
    }
    // Prompts and categories remember their failed attempts separately, so a category created
    // between two tries of a save leaves the prompt's id alone. The colour is part of the content:
    // another colour means a new id.
    const QString documentID = m_categoryID.idFor(content);
    isSavingCategory = true;
    EditorRequest::start<PromptCategory>(
        this, m_appState, [=](AppState& state) { return state.libraryStore().createCategory(name, color, documentID); },
        [](AppState& state, const PromptCategory& created) { state.selectedCategoryID = created.id; },
        [this](const PromptCategory& created) {
            m_categoryID.succeeded();
            selectedCategoryID = created.id;
            newCategoryName = QString();
            isCreatingCategory = false;
            isSavingCategory = false;
            statusMessage = EditorStatusMessage{QStringLiteral("Created category \"") + created.name + QStringLiteral("\"."), false};
        },
        [this, content, documentID](const QString& message) {
            m_categoryID.failed(content, documentID);
            isSavingCategory = false;
            statusMessage = EditorStatusMessage{message, true};
        });
}

// An empty name is refused silently, a brace with a message. In both cases the callers return
// before clearing variableName, so the typed text stays there to be corrected.
std::optional<QString> PromptDraft::acceptedVariableName() {
    const QString name = normalizedVariableName(variableName());
    if (name.isEmpty()) return std::nullopt;
    // A brace would make a placeholder the parser cannot read.
    if (name.contains(u'{') || name.contains(u'}')) {
        statusMessage = EditorStatusMessage{braceInVariableMessage, true};
        return std::nullopt;
    }
    return name;
}

void PromptDraft::insertVariable() {
    const auto name = acceptedVariableName();
    if (!name) return;
    insertTokenIntoPromptText(QStringLiteral("{{") + *name + QStringLiteral("}}"));
    variableName = QString();
}

void PromptDraft::insertVariableByCommand() {
    const auto name = acceptedVariableName();
    if (!name) return;
    pendingInsertion = TextInsertionCommand::make(QStringLiteral("{{") + *name + QStringLiteral("}}"));
    variableName = QString();
}

// With the text "Hi you", the selection {3, 3} and the token "{{name}}" of 8 units, the text
// becomes "Hi {{name}}" and the caret {11, 0}. Without a valid selection the target is {6, 0},
// which appends.
void PromptDraft::insertTokenIntoPromptText(const QString& token) {
    QString body = text();
    const TextRange target =
        validSelection(promptSelectionRange(), body.size()).value_or(TextRange{body.size(), 0});
    body.replace(target.location, target.length, token);
    text = body;
    // Set after the text, because the new caret position may lie beyond the end of the old one.
    promptSelectionRange = TextRange{target.location + token.size(), 0};
}

void PromptDraft::optimizePrompt() {
    if (!canOptimize()) return;
    const QString sent = text();
    isOptimizing = true;
    statusMessage = std::nullopt;
    EditorRequest::start<QString>(
        this, m_appState, [sent](AppState& state) { return state.promptOptimizationService().optimize(sent); }, {},
        [this, sent](const QString& answer) {
            // Compares the contents, so an edit that was reverted before the answer came does not
            // count as a change.
            if (text() != sent) {
                // The user's edit wins over an answer to the text as it was.
                statusMessage = EditorStatusMessage{editedWhileOptimizingMessage, true};
            } else {
                // Written only when an answer is applied; a failed or dropped optimization leaves
                // an earlier undo available.
                previousText = sent;
                text = answer;
                statusMessage = EditorStatusMessage{optimizedMessage, false};
            }
            isOptimizing = false;
        },
        [this](const QString& message) {
            statusMessage = EditorStatusMessage{message, true};
            isOptimizing = false;
        });
}

void PromptDraft::undoOptimize() {
    if (!previousText()) return;
    // The copy has to come before the reset, which discards the saved body. There is one level of
    // undo, and it also replaces edits made since the optimization.
    text = *previousText();
    previousText = std::nullopt;
    statusMessage = std::nullopt;
}
