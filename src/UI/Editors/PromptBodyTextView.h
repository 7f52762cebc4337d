#pragma once

#include "UI/Editors/BoundTextEdit.h"
#include "UI/Editors/TextInsertionCommand.h"

#include <QUuid>

// The plain monospaced editor of a prompt's body, shared by both prompt editors. Bound to the
// text, optionally to the selection (the in-panel editor splices tokens itself), and to a
// pending insertion command (the window editor's way): a command is applied once per id (the
// view takes the focus, replaces its selection, puts the caret behind the text, writes the text
// back) and cleared on the next turn unless a newer one took its place.
class PromptBodyTextView final : public BoundTextEdit {
    Q_OBJECT
public:
    PromptBodyTextView(Published<QString>& text, Published<std::optional<TextInsertionCommand>>* pendingInsertion,
                       Published<std::optional<TextRange>>* selectionRange, QWidget* parent = nullptr);

    // True when the command has not been applied yet (and marks it applied).
    bool consume(const TextInsertionCommand& command);
    void insert(const QString& text);

    static constexpr int fontSize = 14;
    static constexpr int inset = 12;

private:
    void applyPendingInsertion();

    Published<std::optional<TextInsertionCommand>>* m_pendingInsertion;
    std::optional<QUuid> m_consumedInsertionID;
    std::vector<Subscription> m_commandSubscriptions;
};
