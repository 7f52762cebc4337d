#pragma once

#include "UI/Common/Theme.h"

#include <QPlainTextEdit>

// A read-only text the reader can select and copy from, in a scroll view with its indicators,
// wrapped to the width, without a frame or a background of its own (the pane's shows). Used for
// the previews, where a text of any length stays quick to show.
class SelectableTextView final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SelectableTextView(const QFont& font, QWidget* parent = nullptr);

    // Shows the text (leaving an unchanged one alone, so the selection and scroll stay).
    void setTextIfChanged(const QString& text);
    const QString& shownText() const { return m_text; }
    void setTint(Theme::Tint tint);
    Theme::Tint tint() const { return m_tint; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTint();

    QString m_text;
    Theme::Tint m_tint;
    bool m_applying = false;
};
