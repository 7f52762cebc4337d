#pragma once

#include "Models/PromptCategory.h"
#include "Models/VariableToken.h"
#include "System/TextRange.h"
#include "UI/Editors/CategoryColor.h"
#include "UI/Editors/EditorStatusMessage.h"
#include "UI/Editors/RetryDocumentID.h"
#include "UI/Editors/TextInsertionCommand.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppState;

// A new prompt being written, and every rule of writing one, shared by the in-panel editor and
// the window editor (which differ only in their layouts, texts and what follows a save): the
// default category, the save and create guards and their busy flags, variable names, the
// optimization with its undo, and the document ids a retry reuses. A plain object: tests drive
// it without widgets, the views are thin layouts over it.
//
// Work it starts (a save, a category, an optimization) finishes also when the draft is gone;
// then it touches neither the draft nor the view that owned it.
class PromptDraft final : public ObservableObject {
    Q_OBJECT
public:
    explicit PromptDraft(AppState& appState, QObject* parent = nullptr);
    ~PromptDraft() override;

    AppState& appState() const { return m_appState; }

    Published<QString> title{this};
    Published<QString> text{this};
    // The empty string: no category chosen.
    Published<QString> selectedCategoryID{this};
    Published<QString> variableName{this};
    // The window editor's way of inserting a token (the body view applies it at its caret).
    Published<std::optional<TextInsertionCommand>> pendingInsertion{this};
    // The body's selection in UTF-16 units, mirrored by the body view (the in-panel editor's way).
    Published<std::optional<TextRange>> promptSelectionRange{this};
    Published<QString> newCategoryName{this};
    Published<QString> selectedCategoryColor{this, CategoryColor::defaultValue()};
    Published<bool> isCreatingCategory{this, false};
    Published<bool> isSaving{this, false};
    Published<bool> isSavingCategory{this, false};
    Published<bool> isOptimizing{this, false};
    // The body before the last applied optimization; "Undo Optimize" is offered while it is set.
    Published<std::optional<QString>> previousText{this};
    Published<std::optional<EditorStatusMessage>> statusMessage{this};

    // The rules.
    // White space and line breaks (Unicode) removed from both ends.
    static QString trimmed(const QString& text);
    // Trimmed, each run of white space made one "_"; nothing else changes.
    static QString normalizedVariableName(const QString& typed);
    // The tracked selection when it still fits a text of `length` UTF-16 units.
    static std::optional<TextRange> validSelection(const std::optional<TextRange>& range, qsizetype length);
    QList<PromptCategory> categories() const;
    bool categoryExists(const QString& id) const;
    bool canSave() const;
    bool canCreateCategory() const;
    bool canInsertVariable() const;
    bool canOptimize() const;
    QList<VariableToken> variables() const;

    // The default category. The in-panel editor takes the hub's filter (else the first category)
    // when it is built; both editors fill an empty choice with the first category when they come
    // on screen and whenever the library's list changes. A choice is never replaced.
    void takeInitialCategory();
    void fillEmptyCategory();
    void followCategoryList();

    // The actions. Each does nothing while its guard (can...) says no.
    // `onSaved` runs after a successful save, only while the draft still exists.
    void savePrompt(std::function<void()> onSaved);
    void createCategory();
    // In-panel: the token replaces the tracked selection (appended without one), the caret after it.
    void insertVariable();
    // Window: the token goes to the body view as an insertion command.
    void insertVariableByCommand();
    void insertTokenIntoPromptText(const QString& token);
    void optimizePrompt();
    void undoOptimize();

    static inline const QString optimizedMessage = QStringLiteral("Prompt optimized. You can undo before saving.");
    static inline const QString editedWhileOptimizingMessage =
        QStringLiteral("You changed the prompt while it was being optimized, so your text was kept.");
    static inline const QString braceInVariableMessage =
        QStringLiteral("A variable name can't contain \"{\" or \"}\".");

private:
    std::optional<QString> acceptedVariableName();

    AppState& m_appState;
    QStringList m_followedCategoryIDs;
    bool m_following = false;
    RetryDocumentID m_promptID;
    RetryDocumentID m_categoryID;
};
