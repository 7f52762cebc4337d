#pragma once

#include "System/TextRange.h"
#include "UI/Editors/PlainTextBinding.h"
#include "Utilities/Published.h"

#include <QPlainTextEdit>

#include <optional>
#include <vector>

// A plain-text editor kept in step with a bound text in both directions: every edit writes the
// text back (and, with a selection binding, the selection in UTF-16 units of the text); a new
// bound text is shown by editing only what differs, so the caret and the undo history survive.
// The text keeps its line endings as given (PlainTextBinding). After the bound text changed, the
// bound selection is applied once, on the next turn, when it fits the new text; a changed
// selection binding alone changes nothing in the view.
class BoundTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    BoundTextEdit(Published<QString>& text, Published<std::optional<TextRange>>* selection, QWidget* parent = nullptr);
    ~BoundTextEdit() override;

    const PlainTextBinding& binding() const { return m_binding; }
    // The view's selection in units of the text.
    TextRange selectedRange() const;
    // Selects a range given in units of the text.
    void selectRange(const TextRange& range);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    // Inserts `text` over the selection, as given, and puts the caret behind it.
    void insertAsGiven(const QString& text);
    void reportSelection();

private:
    void showBoundText(const QString& text);
    void applyBoundSelection();

    Published<QString>& m_text;
    Published<std::optional<TextRange>>* m_selection;
    PlainTextBinding m_binding;
    bool m_selectionPending = false;
    std::vector<Subscription> m_subscriptions;
};
