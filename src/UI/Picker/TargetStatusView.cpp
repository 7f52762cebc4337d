/*
 * Shows one line made of a symbol, a short title and a longer detail, all taken from the picker's
 * targetStatus(). The hub is watched along with the picker state but not kept, so either can
 * trigger render(), which asks the picker for the whole status again.
 */
#include "UI/Picker/TargetStatusView.h"

#include "State/AppState.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Picker/PickerViewState.h"

#include <QFontMetrics>
#include <QHBoxLayout>

TargetStatusView::TargetStatusView(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_picker(picker), m_observer(this, [this] { render(); }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    const QFont caption = Theme::font(Theme::TextStyle::caption, QFont::DemiBold);
    // The symbol is sized from the caption font so that it matches the title beside it: an ascent
    // of 11 gives a symbol of 12.
    m_symbol = new SymbolView(QString(), QFontMetrics(caption).ascent() + 1, {Theme::Role::orange});
    row->addWidget(m_symbol);
    m_title = new ThemedLabel(QString(), caption, {Theme::Role::primary});
    row->addWidget(m_title);
    m_detail = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_detail->setSingleLine();
    // Only the detail stretches, so symbol and title keep their own width and the detail gets what
    // is left.
    row->addWidget(m_detail, 1);
    m_observer.observeHub(appState);
    m_observer.observe(&picker);
    m_observer.renderNow();
}

void TargetStatusView::render() {
    const PickerTargetStatus status = m_picker.targetStatus();
    m_symbol->setSymbol(status.icon());
    m_symbol->setTint({status.tint()});
    m_title->setTextIfChanged(status.title());
    m_detail->setTextIfChanged(status.detail());
}
