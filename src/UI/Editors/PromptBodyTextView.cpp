/*
 * Sets up the body editor's look and applies insertion commands that arrive through a published
 * value. A new command passes through three turns: the subscription queues a call, that call
 * inserts the text, and a further queued call clears the command. consume() remembers the last
 * applied id, so a command announced twice is inserted once.
 */
#include "UI/Editors/PromptBodyTextView.h"

#include "UI/Common/Theme.h"

#include <QPointer>
#include <QTextDocument>

PromptBodyTextView::PromptBodyTextView(Published<QString>& text,
                                       Published<std::optional<TextInsertionCommand>>* pendingInsertion,
                                       Published<std::optional<TextRange>>* selectionRange, QWidget* parent)
    : BoundTextEdit(text, selectionRange, parent), m_pendingInsertion(pendingInsertion) {
    setFont(Theme::systemFont(fontSize, QFont::Normal, Theme::Design::monospaced));
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(inset);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lines wrap at the view's width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editor draws the field behind it.
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    // The margin is a format change the user must not be able to undo.
    document()->clearUndoRedoStacks();

    // The pointer may be null, in which case no command is watched.
    if (m_pendingInsertion) {
        QPointer<PromptBodyTextView> self(this);
        m_commandSubscriptions.push_back(m_pendingInsertion->subscribe([self](const std::optional<TextInsertionCommand>& command) {
            if (!self || !command) return;
            // Applied once the command is stored, like every update of the view.
            QMetaObject::invokeMethod(self, [self] { if (self) self->applyPendingInsertion(); }, Qt::QueuedConnection);
        }));
    }
}

// Only the latest id is kept: the same command in a row is refused, while a new id is accepted
// even with the same text.
bool PromptBodyTextView::consume(const TextInsertionCommand& command) {
    if (m_consumedInsertionID == command.id) return false;
    m_consumedInsertionID = command.id;
    return true;
}

void PromptBodyTextView::insert(const QString& text) { insertAsGiven(text); }

void PromptBodyTextView::applyPendingInsertion() {
    // Reads the value afresh, since it may have changed or been cleared while the call was queued.
    // The copy keeps text and id steady during the insertion.
    const std::optional<TextInsertionCommand> command = m_pendingInsertion->get();
    if (!command || !consume(*command)) return;
    if (window() && window()->isVisible()) setFocus(Qt::OtherFocusReason);
    insert(command->text);
    QPointer<PromptBodyTextView> self(this);
    const QUuid id = command->id;
    QMetaObject::invokeMethod(
        this,
        [self, id] {
            if (!self) return;
            const auto& pending = self->m_pendingInsertion->get();
            // If command B was stored after A was applied, the ids differ and B is left for its
            // own call.
            if (pending && pending->id == id) *self->m_pendingInsertion = std::nullopt;
        },
        Qt::QueuedConnection);
}
