#pragma once

#include "UI/Common/Theme.h"

#include <QTextLayout>
#include <QWidget>

#include <memory>

// Plain text wrapped over at most `maxLines` lines (at word boundaries, or anywhere inside a word
// too long for a line), the last line shown cut with an ellipsis when text remains: the previews
// of rows. Its height follows its width; the colour is a role resolved against the palette.
class LineClampLabel final : public QWidget {
    Q_OBJECT
public:
    LineClampLabel(const QFont& font, Theme::Tint tint, int maxLines, QWidget* parent = nullptr);

    void setTextIfChanged(const QString& text);
    QString text() const { return m_text; }
    void setTint(Theme::Tint tint);
    // The lines shown at `width` (at most maxLines), and whether the last one is cut.
    int lineCount(int width) const;
    bool isElided(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Lines {
        int count = 0;
        bool elided = false;
    };
    Lines measure(int width) const;

    QString m_text;
    // The last measure: layouts ask for the height at one width many times per pass.
    mutable int m_measuredWidth = -1;
    mutable Lines m_measured;
    mutable std::unique_ptr<QTextLayout> m_layout;
    Theme::Tint m_tint;
    int m_maxLines;
};
