/*
 * Presents the last insertion result as a coloured card and hides itself when there is none.
 * Everything shown is derived in render() from the application state's result and recovery. The
 * recovery button hands the retry by copying back to that state.
 */
#include "UI/Picker/InsertionFeedbackView.h"

#include "State/AppState.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
// The fill's role must differ between the two looks, white against orange, because render() tells
// them apart by it.
CardFrame::Style feedbackStyle(bool succeeded) {
    CardFrame::Style style;
    style.radius = 14;
    if (succeeded) {
        style.fill = {Theme::Role::white, 0.05};
        style.stroke = {Theme::Role::white, 0.10};
    } else {
        style.fill = {Theme::Role::orange, 0.12};
        style.stroke = {Theme::Role::orange, 0.22};
    }
    return style;
}
} // namespace

InsertionFeedbackView::InsertionFeedbackView(AppState& appState, QWidget* parent)
    : CardFrame(feedbackStyle(true), parent), m_appState(appState), m_observer(this, [this] { render(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    const QFont caption = Theme::font(Theme::TextStyle::caption);
    // Sized to the caption's line height, so the symbol matches one line of the message.
    m_symbol = new SymbolView(QStringLiteral("checkmark.circle.fill"), QFontMetrics(caption).height(), {Theme::Role::green});
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_message = new ThemedLabel(QString(), caption, {Theme::Role::primary});
    m_message->setLineLimit(2);
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    m_recovery = new ProminentButton(QString(), true);
    row->addWidget(m_recovery, 0, Qt::AlignVCenter);
    connect(m_recovery, &QPushButton::clicked, this, [this] { m_appState.copyFailedInsertion(); });
    m_observer.observe(&appState);
    m_observer.renderNow();
}

void InsertionFeedbackView::render() {
    const auto& result = m_appState.lastInsertionResult();
    ViewObserver::setVisible(this, result.has_value());
    // With no result the old content stays in the hidden card; the next result overwrites it.
    if (!result) return;
    const bool succeeded = result->succeeded;
    // Restyles only when the outcome has switched between success and failure.
    if (style().fill.role != feedbackStyle(succeeded).fill.role) setStyle(feedbackStyle(succeeded));
    m_message->setTint({succeeded ? Theme::Role::secondary : Theme::Role::primary});
    m_symbol->setSymbol(succeeded ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"));
    m_symbol->setTint({succeeded ? Theme::Role::green : Theme::Role::orange});
    m_message->setTextIfChanged(result->message);
    const auto& recovery = m_appState.insertionRecovery();
    const bool offer = !succeeded && recovery.has_value();
    // The recovery may be empty, so its title is read only after offer has been found true.
    if (offer && m_recovery->text() != recovery->actionTitle()) {
        m_recovery->setText(recovery->actionTitle());
        // A new title changes the button's size hint, and the layout has to ask for it again.
        m_recovery->updateGeometry();
    }
    ViewObserver::setVisible(m_recovery, offer);
}
