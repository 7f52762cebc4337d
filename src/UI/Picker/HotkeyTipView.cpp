/*
 * Shows a one-row card with a keyboard symbol, a sentence naming the current shortcut and a close
 * button. The sentence is made by text() and refreshed by render() from the preferences, the one
 * object observed here.
 */
#include "UI/Picker/HotkeyTipView.h"

#include "State/AppState.h"
#include "UI/Common/SymbolButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

namespace {
CardFrame::Style tipStyle() {
    CardFrame::Style style;
    style.radius = 14;
    style.fill = {Theme::Role::white, 0.06};
    return style;
}
} // namespace

HotkeyTipView::HotkeyTipView(AppState& appState, QWidget* parent)
    : CardFrame(tipStyle(), parent), m_appState(appState), m_observer(this, [this] { render(); }) {
    // Maximum lets the card shrink but not grow past its hint, so spare height goes elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("keyboard"), 14, {Theme::Role::secondary}));
    m_text = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_text->setMaximumLines(2);
    row->addWidget(m_text, 1);
    // The cross is sized by the ascent of the bold caption font, so it scales with the text.
    m_close = new SymbolButton(QStringLiteral("xmark"), QStringLiteral("Hide tip"),
                               QFontMetrics(Theme::font(Theme::TextStyle::caption, QFont::Bold)).ascent(),
                               {Theme::Role::secondary});
    row->addWidget(m_close);
    // Only records the dismissal in the preferences; the card does not hide itself here.
    connect(m_close, &QToolButton::clicked, this, [this] { m_appState.preferences().hotkeyTipDismissed = true; });
    m_observer.observe(&appState.preferences());
    m_observer.renderNow();
}

QString HotkeyTipView::text(const QString& shortcutLabel) {
    return QStringLiteral("Best experience: click into any text field, then press ") + shortcutLabel +
           QStringLiteral(" to insert.");
}

void HotkeyTipView::render() {
    m_text->setTextIfChanged(text(m_appState.preferences().preferredShortcut().displayLabel()));
}
