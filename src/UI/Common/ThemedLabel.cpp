#include "UI/Common/ThemedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>

namespace {
// One line never shows more than this many code units (each glyph is at least a pixel wide), so
// a title of a megabyte is measured and elided as fast as a short one.
constexpr qsizetype lineLimit = 4096;
// A tool tip shows at most this much of a longer text.
constexpr qsizetype toolTipLimit = 1000;

QString headOf(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    qsizetype cut = limit;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut);
}
} // namespace

ThemedLabel::ThemedLabel(const QString& text, Theme::TextStyle style, Theme::Tint tint, int weight, QWidget* parent)
    : ThemedLabel(text, Theme::font(style, weight), tint, parent) {}

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, Theme::Tint tint, QWidget* parent)
    : QLabel(parent), m_tint(tint), m_fullText(text) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    QLabel::setText(text);
    applyTint();
}

void ThemedLabel::setTint(Theme::Tint tint) {
    if (tint.role == m_tint.role && tint.opacity == m_tint.opacity) return;
    m_tint = tint;
    applyTint();
}

void ThemedLabel::setSingleLine(Qt::TextElideMode mode) {
    m_singleLine = true;
    m_elide = mode;
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updateShownText();
}

void ThemedLabel::setMaximumLines(int lines) {
    m_singleLine = false;
    setWordWrap(true);
    setMaximumHeight(QFontMetrics(font()).lineSpacing() * lines + 2);
}

void ThemedLabel::setTextIfChanged(const QString& text) {
    if (text == m_fullText) return;
    m_fullText = text;
    updateShownText();
}

QSize ThemedLabel::minimumSizeHint() const {
    if (!m_singleLine) return QLabel::minimumSizeHint();
    return QSize(0, QFontMetrics(font()).height());
}

QSize ThemedLabel::sizeHint() const {
    if (!m_singleLine) return QLabel::sizeHint();
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(headOf(m_fullText, lineLimit)) + 2, metrics.height());
}

void ThemedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !m_applying) applyTint();
    if (event->type() == QEvent::FontChange) updateShownText();
}

void ThemedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_singleLine) updateShownText();
}

void ThemedLabel::applyTint() {
    // Resolved against the parent's palette: our own carries the tint we set.
    const QPalette source = parentWidget() ? parentWidget()->palette() : QPalette();
    QPalette own = palette();
    const QColor c = Theme::color(source, m_tint);
    if (own.color(QPalette::WindowText) == c && own.color(QPalette::Text) == c) return;
    m_applying = true;
    own.setColor(QPalette::WindowText, c);
    own.setColor(QPalette::Text, c);
    setPalette(own);
    m_applying = false;
}

void ThemedLabel::updateShownText() {
    QString shown = m_fullText;
    if (m_singleLine) {
        shown = headOf(m_fullText, lineLimit);
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (width() > 0) shown = QFontMetrics(font()).elidedText(shown, m_elide, width());
        const QString tip = m_fullText.size() > toolTipLimit ? headOf(m_fullText, toolTipLimit) + QStringLiteral("…") : m_fullText;
        setToolTip(shown == m_fullText ? QString() : plainToolTip(tip));
    }
    if (text() != shown) QLabel::setText(shown);
    updateGeometry();
}

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
