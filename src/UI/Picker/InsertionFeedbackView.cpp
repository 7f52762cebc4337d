#include "UI/Picker/InsertionFeedbackView.h"

#include "State/AppState.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
CardFrame::Style feedbackStyle(bool succeeded) {
    CardFrame::Style style;
    style.radius = 14;
    const Theme::Role role = succeeded ? Theme::Role::green : Theme::Role::orange;
    style.fill = {role, 0.10};
    style.stroke = {role, 0.24};
    return style;
}
} // namespace

InsertionFeedbackView::InsertionFeedbackView(AppState& appState, QWidget* parent)
    : CardFrame(feedbackStyle(true), parent), m_appState(appState), m_observer(this, [this] { render(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    const QFont caption = Theme::font(Theme::TextStyle::caption);
    m_symbol = new SymbolView(QStringLiteral("checkmark.circle.fill"), QFontMetrics(caption).height(), {Theme::Role::green});
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    m_message = new ThemedLabel(QString(), caption, {Theme::Role::primary});
    m_message->setWordWrap(true);
    row->addWidget(m_message, 1);
    m_recovery = new QPushButton();
    m_recovery->setFont(Theme::font(Theme::TextStyle::caption, QFont::Medium));
    m_recovery->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_recovery, 0, Qt::AlignVCenter);
    connect(m_recovery, &QPushButton::clicked, this, [this] { m_appState.copyFailedInsertion(); });
    m_observer.observe(&appState);
    m_observer.renderNow();
}

void InsertionFeedbackView::render() {
    const auto& result = m_appState.lastInsertionResult();
    ViewObserver::setVisible(this, result.has_value());
    if (!result) return;
    const bool succeeded = result->succeeded;
    if (style().fill.role != feedbackStyle(succeeded).fill.role) setStyle(feedbackStyle(succeeded));
    m_symbol->setSymbol(succeeded ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"));
    m_symbol->setTint({succeeded ? Theme::Role::green : Theme::Role::orange});
    m_message->setTextIfChanged(result->message);
    const auto& recovery = m_appState.insertionRecovery();
    const bool offer = !succeeded && recovery.has_value();
    if (offer && m_recovery->text() != recovery->actionTitle()) m_recovery->setText(recovery->actionTitle());
    ViewObserver::setVisible(m_recovery, offer);
}
