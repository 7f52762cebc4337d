/*
 * Keeps one button in step with the gate's current share. The observer on sharingTargetID and a
 * change of target both lead to render(), which derives title, enabled state, icon and size from
 * the gate. While the share is this button's own, a timer calls advanceSpinner() to replace the
 * icon frame by frame; render() stops it once the share ends or belongs to another target.
 */
#include "UI/Common/ShareButton.h"

#include "State/ShareGate.h"
#include "UI/Common/IconProvider.h"
#include "UI/Common/Theme.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

ShareButton::ShareButton(ShareGate& gate, QString targetID, const QString& help, std::function<void()> action,
                         QWidget* parent)
    : SmallButton(QString(), parent), m_gate(gate), m_targetID(std::move(targetID)), m_action(std::move(action)),
      m_observer(this, [this] { render(); }) {
    setToolTip(help);
    setAccessibleName(help);
    m_spinner.setInterval(80);
    connect(&m_spinner, &QTimer::timeout, this, [this] { advanceSpinner(); });
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action) m_action();
    });
    m_observer.observe(m_gate.sharingTargetID);
    render();
}

void ShareButton::setTarget(QString targetID, const QString& help, std::function<void()> action) {
    // Replaced even when the target stays the same, since the new callback may have captured other
    // state.
    m_action = std::move(action);
    if (toolTip() != help) {
        setToolTip(help);
        setAccessibleName(help);
    }
    if (targetID == m_targetID) return;
    m_targetID = std::move(targetID);
    render();
}

void ShareButton::render() {
    const bool mine = m_gate.isSharing(m_targetID);
    const QString title = mine ? QStringLiteral("Sharing") : QStringLiteral("Share");
    if (text() != title) setText(title);
    ViewObserver::setEnabled(this, !m_gate.isSharing());
    // Only a stopped spinner is started, so further renders during one share do not throw the ring
    // back to its first step. The first frame is drawn at once, as the timer's first tick comes 80
    // ms later.
    if (mine && !m_spinner.isActive()) {
        m_spinnerStep = 0;
        m_spinner.start();
        advanceSpinner();
    } else if (!mine) {
        // The share symbol is set on the first render, when there is no icon yet, and after a
        // spinner; other renders leave it.
        if (m_spinner.isActive() || icon().isNull()) {
            m_spinner.stop();
            setIcon(IconProvider::icon(QStringLiteral("square.and.arrow.up"), Theme::color(palette(), Theme::Role::primary)));
        }
    }
    // "Sharing" and "Share" differ in width: the control keeps its ideal size for each.
    setFixedSize(sizeHint());
}

void ShareButton::advanceSpinner() {
    // An indeterminate progress ring: a quarter arc turning in twelve steps.
    const qreal dpr = devicePixelRatioF();
    const QSize s = iconSize();
    // The pixmap is sized in device pixels and painted in logical ones: an icon of 16 at a ratio
    // of 2 makes a 32 pixel frame.
    QPixmap frame(QSize(int(s.width() * dpr), int(s.height() * dpr)));
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(QPointF(0, 0), QSizeF(s)).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(Theme::color(palette(), Theme::Role::secondary, 0.35), 1.5));
        painter.drawEllipse(ring);
        painter.setPen(QPen(Theme::color(palette(), Theme::Role::primary), 1.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock, so the
        // minus turns the arc clockwise. Step 3 starts at -1440, or 90 degrees on; twelve steps of
        // 80 ms make a turn in 960 ms.
        painter.drawArc(ring, -m_spinnerStep * 30 * 16, 100 * 16);
    }
    m_spinnerStep = (m_spinnerStep + 1) % 12;
    QIcon icon;
    icon.addPixmap(frame, QIcon::Normal);
    // The button is disabled while it spins, and without this entry Qt would derive a greyed
    // version of the frame.
    icon.addPixmap(frame, QIcon::Disabled);
    setIcon(icon);
}

ShareButton* shareButton(ShareGate& gate, const QString& targetID, const QString& help, std::function<void()> action,
                         QWidget* parent) {
    return new ShareButton(gate, targetID, help, std::move(action), parent);
}
