/*
 * Builds the top of the picker and ties the search field to two shared values: the hub's query and
 * the picker's searchFocused flag. Typing and focus changes go out through the field's signals;
 * changes made elsewhere come back through render() for the text and applySearchFocus() for the
 * focus. Each direction leaves out values that already agree, so the two do not chase each other.
 * The observer and the subscription are set up after the child widgets, which their callbacks use.
 */
#include "UI/Picker/PickerHeaderView.h"

#include "State/AppState.h"
#include "UI/Common/KestavineGlyphView.h"
#include "UI/Common/SymbolButton.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Picker/HotkeyTipView.h"
#include "UI/Picker/PickerSearchField.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Picker/TargetStatusView.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

PickerHeaderView::PickerHeaderView(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_picker(picker), m_observer(this, [this] { render(); }) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto* title = new QHBoxLayout();
    title->setSpacing(12);
    auto* glyph = new KestavineGlyphView();
    glyph->setFixedSize(30, 30);
    title->addWidget(glyph, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    names->addWidget(new ThemedLabel(QStringLiteral("Kestavine"), Theme::TextStyle::subheadline, {Theme::Role::primary},
                                     QFont::DemiBold));
    m_status = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_status->setSingleLine();
    names->addWidget(m_status);
    title->addLayout(names, 1);
    m_settings = new SymbolButton(QStringLiteral("gearshape"), QStringLiteral("Settings"), 16, {Theme::Role::secondary});
    m_settings->setFixedSize(26, 26);
    title->addWidget(m_settings, 0, Qt::AlignVCenter);
    rows->addLayout(title);
    connect(m_settings, &QToolButton::clicked, this, [this] { m_picker.route = PickerPanelRoute::settings; });

    m_search = new PickerSearchField();
    rows->addWidget(m_search);
    // textEdited comes only from the user's editing, not from setText(), so the text render()
    // writes back is not stored as a new query.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_appState.query = text; });
    connect(m_search, &PickerSearchField::focusChanged, this, [this](bool focused) {
        // Stores only a real change. When applySearchFocus() moves the focus, the field reports it
        // here, the flag already has that value, and the round ends.
        if (m_picker.searchFocused() != focused) m_picker.searchFocused = focused;
    });

    m_targetStatus = new TargetStatusView(appState, picker);
    rows->addWidget(m_targetStatus);
    m_tip = new HotkeyTipView(appState);
    rows->addWidget(m_tip);

    m_observer.observeHub(appState);
    m_observer.observe(&picker);
    // The focus follows the flag as soon as it is stored (a turn later), never at the announcement.
    QPointer<PickerHeaderView> self(this);
    m_focusSubscription = picker.searchFocused.subscribe([self](const bool& focused) {
        QMetaObject::invokeMethod(
            self, [self, focused] { if (self) self->applySearchFocus(focused); }, Qt::QueuedConnection);
    });
    m_observer.renderNow();
}

void PickerHeaderView::render() {
    m_status->setTextIfChanged(m_picker.statusLine());
    // Only a query changed elsewhere (cleared by an invocation, set by an editor) is written back,
    // so the caret and the selection stay where the user put them.
    ViewObserver::setText(m_search, m_appState.query());
    ViewObserver::setVisible(m_tip, !m_appState.preferences().hotkeyTipDismissed());
}

// Brings the field's real focus in line with the flag. Calls are queued, so several can be
// waiting: if true and then false are stored before the first one runs, the call for true finds
// the flag false and returns, and the call for false does the work.
void PickerHeaderView::applySearchFocus(bool focused) {
    if (focused != m_picker.searchFocused()) return; // a later assignment wins
    // Focus is moved only when the field is not already in the wanted state, so a change that
    // began with the user's own click is not applied a second time.
    if (focused && !m_search->hasFocus()) m_search->setFocus(Qt::OtherFocusReason);
    else if (!focused && m_search->hasFocus()) m_search->clearFocus();
}
