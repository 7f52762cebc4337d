/*
 * Shows the copied link in a card and reports through onDismiss when the banner has had its time.
 * The first show starts a task that sleeps for autoDismissDelay, and the destructor calls
 * cancelTimer(). Both hold the same Timer record, and whichever sets its finished flag first makes
 * the call, so the two never both report. The dismiss button calls onDismiss directly and leaves
 * that flag as it is.
 */
#include "UI/Common/ShareConfirmationBannerView.h"

#include "UI/Common/SymbolButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "Utilities/MainTask.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
CardFrame::Style bannerStyle() {
    CardFrame::Style style;
    style.radius = 14;
    style.material = Theme::Material::regular;
    style.stroke = {Theme::Role::green, 0.28};
    style.shadow = {Theme::Role::black, 0.18};
    style.shadowBlur = 18;
    style.shadowOffset = QPointF(0, 8);
    style.shadowMargin = ShareConfirmationBannerView::shadowMargin;
    return style;
}
} // namespace

// A null sleeper is replaced by Sleeper::system(); passing another one lets the caller control how
// the wait elapses.
ShareConfirmationBannerView::ShareConfirmationBannerView(ShareConfirmation confirmation, std::function<void()> onDismiss,
                                                         std::shared_ptr<Sleeper> sleeper, QWidget* parent)
    : CardFrame(bannerStyle(), parent), m_confirmation(std::move(confirmation)), m_onDismiss(std::move(onDismiss)),
      m_sleeper(sleeper ? std::move(sleeper) : Sleeper::system()) {
    // The card's own padding; the frame keeps the shadow's margin around it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);

    const int checkSize = QFontMetrics(Theme::font(Theme::TextStyle::title3)).height();
    row->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), checkSize, {Theme::Role::green}), 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(new ThemedLabel(QStringLiteral("Link copied to clipboard"), Theme::TextStyle::caption,
                                     {Theme::Role::primary}, QFont::DemiBold));
    m_title = new ThemedLabel(m_confirmation.title, Theme::TextStyle::caption2, {Theme::Role::secondary}, QFont::Medium);
    m_title->setSingleLine(Qt::ElideRight);
    texts->addWidget(m_title);
    // Fully encoded, so the text a user selects and copies is the percent-encoded form of the
    // address.
    m_address = new ThemedLabel(m_confirmation.url.toString(QUrl::FullyEncoded),
                                Theme::font(Theme::TextStyle::caption2, QFont::Normal, Theme::Design::monospaced),
                                {Theme::Role::secondary});
    // Cutting the middle keeps both the start of the address and its end in view.
    m_address->setSingleLine(Qt::ElideMiddle);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setCursor(Qt::IBeamCursor);
    texts->addWidget(m_address);
    row->addLayout(texts, 1);

    row->addSpacing(8);
    m_dismiss = new SymbolButton(QStringLiteral("xmark"), QStringLiteral("Dismiss"),
                                 QFontMetrics(Theme::font(Theme::TextStyle::caption, QFont::Bold)).ascent(),
                                 {Theme::Role::secondary});
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_dismiss, &QToolButton::clicked, this, [this] {
        if (m_onDismiss) m_onDismiss();
    });
}

ShareConfirmationBannerView::~ShareConfirmationBannerView() { cancelTimer(); }

void ShareConfirmationBannerView::showEvent(QShowEvent* event) {
    CardFrame::showEvent(event);
    startTimer();
}

void ShareConfirmationBannerView::startTimer() {
    if (m_timer) return; // once per banner, whatever re-renders its owner makes
    // Shared with the task below, because the task can outlive the banner and still has to read
    // the flag.
    auto timer = std::make_shared<Timer>();
    m_timer = timer;
    // The task captures copies of the sleeper and the callback instead of `this`, so nothing in it
    // reaches into a banner that was destroyed during the wait.
    std::shared_ptr<Sleeper> sleeper = m_sleeper;
    std::function<void()> dismiss = m_onDismiss;
    startMainTask(nullptr, [timer, sleeper, dismiss]() -> QCoro::Task<> {
        QCoro::Task<> waiting = sleeper->sleep(autoDismissDelay);
        co_await waiting;
        // True when cancelTimer() ran during the sleep; the callback is then already queued.
        if (timer->finished) co_return;
        timer->finished = true;
        if (dismiss) dismiss();
    });
}

void ShareConfirmationBannerView::cancelTimer() {
    // A banner that was never shown has no timer and so reports nothing; one whose time ran out
    // has reported already.
    if (!m_timer || m_timer->finished) return;
    // A banner that goes away early dismisses at once, through the callback it was made with.
    m_timer->finished = true;
    // This runs inside the destructor, so the call is queued and the owner's callback starts from
    // the event loop, not in the middle of the destruction. The application object is the context
    // because the banner itself will be gone by then.
    if (std::function<void()> dismiss = m_onDismiss)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(dismiss), Qt::QueuedConnection);
}
