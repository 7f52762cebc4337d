#include "UI/Editors/PromptDraft.h"

#include "State/AppState.h"
#include "Utilities/KestavineError.h"
#include "Utilities/MainTask.h"
#include "Utilities/PromptTemplateParser.h"
#include "UI/Editors/StorableText.h"


namespace {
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

std::optional<TextRange> PromptDraft::validSelection(const std::optional<TextRange>& range, qsizetype length) {
    if (!range || range->location < 0 || range->length < 0 || range->location > length ||
        range->location + range->length > length)
        return std::nullopt;
    return range;
}

QList<PromptCategory> PromptDraft::categories() const { return m_appState.libraryStore().currentCategories(); }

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
                if (ids == self->m_followedCategoryIDs) return;
                self->m_followedCategoryIDs = std::move(ids);
                self->fillEmptyCategory();
            },
            Qt::QueuedConnection);
    });
}

void PromptDraft::savePrompt(std::function<void()> onSaved) {
    if (!canSave()) return;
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
    QPointer<PromptDraft> self(this);
    QPointer<AppState> state(&m_appState);
    startMainTask(nullptr, [self, state, savedTitle, savedText, categoryID, content, documentID,
                            onSaved = std::move(onSaved)]() -> QCoro::Task<> {
        if (!state) co_return;
        std::exception_ptr failure;
        PromptItem created;
        try {
            auto request = state->libraryStore().createPrompt(savedTitle, savedText, categoryID, documentID);
            created = co_await std::move(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!self) co_return;
            self->m_promptID.failed(content, documentID);
            self->isSaving = false;
            self->statusMessage = EditorStatusMessage{describeError(failure), true};
            co_return;
        }
        if (state) {
            state->query = QString();
            state->selectedCategoryID = categoryID;
            state->selectedPromptID = created.id;
        }
        if (!self) co_return;
        self->m_promptID.succeeded();
        self->isSaving = false;
        if (onSaved) onSaved();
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
    const QString documentID = m_categoryID.idFor(content);
    isSavingCategory = true;
    QPointer<PromptDraft> self(this);
    QPointer<AppState> state(&m_appState);
    startMainTask(nullptr, [self, state, name, color, content, documentID]() -> QCoro::Task<> {
        if (!state) co_return;
        std::exception_ptr failure;
        PromptCategory created;
        try {
            auto request = state->libraryStore().createCategory(name, color, documentID);
            created = co_await std::move(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!self) co_return;
            self->m_categoryID.failed(content, documentID);
            self->isSavingCategory = false;
            self->statusMessage = EditorStatusMessage{describeError(failure), true};
            co_return;
        }
        if (state) state->selectedCategoryID = created.id;
        if (!self) co_return;
        self->m_categoryID.succeeded();
        self->selectedCategoryID = created.id;
        self->newCategoryName = QString();
        self->isCreatingCategory = false;
        self->isSavingCategory = false;
        self->statusMessage =
            EditorStatusMessage{QStringLiteral("Created category \"") + created.name + QStringLiteral("\"."), false};
    });
}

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

void PromptDraft::insertTokenIntoPromptText(const QString& token) {
    QString body = text();
    const TextRange target =
        validSelection(promptSelectionRange(), body.size()).value_or(TextRange{body.size(), 0});
    body.replace(target.location, target.length, token);
    text = body;
    promptSelectionRange = TextRange{target.location + token.size(), 0};
}

void PromptDraft::optimizePrompt() {
    if (!canOptimize()) return;
    const QString sent = text();
    isOptimizing = true;
    statusMessage = std::nullopt;
    QPointer<PromptDraft> self(this);
    QPointer<AppState> state(&m_appState);
    startMainTask(nullptr, [self, state, sent]() -> QCoro::Task<> {
        if (!state) co_return;
        std::exception_ptr failure;
        QString answer;
        try {
            auto request = state->promptOptimizationService().optimize(sent);
            answer = co_await std::move(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) {
            self->statusMessage = EditorStatusMessage{describeError(failure), true};
        } else if (self->text() != sent) {
            // The user's edit wins over an answer to the text as it was.
            self->statusMessage = EditorStatusMessage{editedWhileOptimizingMessage, true};
        } else {
            self->previousText = sent;
            self->text = answer;
            self->statusMessage = EditorStatusMessage{optimizedMessage, false};
        }
        self->isOptimizing = false;
    });
}

void PromptDraft::undoOptimize() {
    if (!previousText()) return;
    text = *previousText();
    previousText = std::nullopt;
    statusMessage = std::nullopt;
}
