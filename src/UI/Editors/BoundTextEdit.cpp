/*
 * Couples a plain-text editor to a published text and, if given, a published selection. User edits
 * pass from the document's contentsChange through m_binding into m_text; new bound values come
 * back through showBoundText(). The binding converts between document positions and text
 * positions, so every range crossing the boundary goes through it. m_selectionPending links a
 * newly shown text to the selection applied one turn later, and a user edit in between cancels
 * that.
 */
#include "UI/Editors/BoundTextEdit.h"

#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

BoundTextEdit::BoundTextEdit(Published<QString>& text, Published<std::optional<TextRange>>* selection, QWidget* parent)
    : QPlainTextEdit(parent), m_text(text), m_selection(selection), m_binding(document()) {
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        // A false result means there is nothing to write back, so the bound text is left alone.
        if (!m_binding.documentChanged(position, removed, added)) return;
        m_selectionPending = false; // the user's edit wins over a selection still to be applied
        m_text = m_binding.text();
    });
    // Both signals are needed: a plain caret move changes no selection, and a selection can change
    // without the caret moving.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &BoundTextEdit::reportSelection);
    connect(this, &QPlainTextEdit::selectionChanged, this, &BoundTextEdit::reportSelection);
    // The first value arrives at once: the view starts with the bound text and no undo history.
    QPointer<BoundTextEdit> self(this);
    m_subscriptions.push_back(text.subscribe([self](const QString& value) {
        if (self) self->showBoundText(value);
    }));
    document()->clearUndoRedoStacks();
}

BoundTextEdit::~BoundTextEdit() {
    // The document outlives this part of the object; it must not report to it any more.
    disconnect(document(), nullptr, this, nullptr);
}

void BoundTextEdit::showBoundText(const QString& text) {
    if (!m_binding.show(text)) return;
    // A call is already queued while the flag is set, so several new texts in one turn share one
    // selection update.
    if (!m_selection || m_selectionPending) return;
    // The editor stores the selection that goes with the text right after it.
    m_selectionPending = true;
    QPointer<BoundTextEdit> self(this);
    QMetaObject::invokeMethod(this, [self] { if (self) self->applyBoundSelection(); }, Qt::QueuedConnection);
}

void BoundTextEdit::applyBoundSelection() {
    // Taking the flag and clearing it in one step lets the first queued call do the work; a later
    // one, or one cancelled by an edit, finds it false.
    if (!std::exchange(m_selectionPending, false) || !m_selection) return;
    const std::optional<TextRange> range = m_selection->get();
    const qsizetype length = m_binding.text().size();
    // The stored range may belong to another text, so it must lie wholly inside this one: with 10
    // units, location 8 and length 2 fits, while length 3 would end at 11 and is dropped.
    if (!range || range->location < 0 || range->length < 0 || range->location > length ||
        range->location + range->length > length)
        return;
    selectRange(*range);
}

TextRange BoundTextEdit::selectedRange() const {
    const QTextCursor cursor = textCursor();
    const qsizetype start = m_binding.toText(cursor.selectionStart());
    const qsizetype end = m_binding.toText(cursor.selectionEnd());
    return TextRange{start, end - start};
}

void BoundTextEdit::selectRange(const TextRange& range) {
    QTextCursor cursor = textCursor();
    // The first call sets the anchor at the start, the second moves just the caret, so the caret
    // ends up behind the range.
    cursor.setPosition(m_binding.toDocument(range.location));
    cursor.setPosition(m_binding.toDocument(range.location + range.length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    reportSelection();
}

void BoundTextEdit::reportSelection() {
    // While the binding is rewriting the document, cursor moves are side effects of that and must
    // not overwrite the bound selection.
    if (!m_selection || m_binding.isShowing()) return;
    const TextRange range = selectedRange();
    // Assigning an equal range would still announce a change to the subscribers.
    if (m_selection->get() != range) *m_selection = range;
}

void BoundTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) {
        insertAsGiven(source->text());
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void BoundTextEdit::insertAsGiven(const QString& text) {
    QTextCursor cursor = textCursor();
    // Must come before insertText(), which reports the document change while it runs; the binding
    // has to know the given text by then.
    m_binding.expectInsertion(text);
    cursor.insertText(text);
    // textCursor() returned a copy, so the editor's own caret moves only when the copy is set
    // back.
    setTextCursor(cursor);
    reportSelection();
}
