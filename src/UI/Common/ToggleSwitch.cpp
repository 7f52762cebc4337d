/*
 * Paints a capsule switch whose look follows one number, m_position, running from 0 (off) to 1
 * (on). A change of the checked state, by a click or from code, ends in slideTo(), which either
 * animates m_position or sets it at once. Each animation step stores the new position and asks for
 * a repaint, and paintEvent() derives the track colour and the knob's place from it. The checked
 * state itself stays in QAbstractButton; m_position is just its drawn counterpart and lags behind
 * during a slide.
 */
#include "UI/Common/ToggleSwitch.h"

#include "UI/Common/Theme.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVariantAnimation>

namespace {
constexpr int slideMs = 120;
} // namespace

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
}

void ToggleSwitch::setCheckedQuietly(bool checked) {
    if (isChecked() == checked) return;
    // Blocks the button's own signals. m_slide is a separate object, so its valueChanged still
    // arrives and the knob slides as usual.
    const QSignalBlocker blocker(this);
    setChecked(checked);
}

void ToggleSwitch::checkStateSet() {
    QAbstractButton::checkStateSet();
    slideTo(isChecked());
}

// During a click QAbstractButton holds back checkStateSet(), so the slide has to be started here
// too; without this override a clicked knob would stay where it was.
void ToggleSwitch::nextCheckState() {
    QAbstractButton::nextCheckState();
    slideTo(isChecked());
}

void ToggleSwitch::slideTo(bool checked) {
    const qreal target = checked ? 1.0 : 0.0;
    m_slide->stop();
    // Nobody would see the slide, so a switch set up before it is shown appears in its final
    // state.
    if (!isVisible()) {
        m_position = target;
        update();
        return;
    }
    // Starting from the drawn position keeps a reversal smooth: a switch turned off while at 0.6
    // slides from 0.6 to 0 and does not jump to 1 first.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(target);
    m_slide->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor off = Theme::color(p, Theme::Role::primary, 0.16);
    QColor on = Theme::color(p, Theme::Role::accent);
    // Each channel, alpha included, is blended linearly: at 0.5 the track is halfway between the
    // two colours.
    QColor fill = QColor::fromRgbF(float(off.redF() + (on.redF() - off.redF()) * m_position),
                                   float(off.greenF() + (on.greenF() - off.greenF()) * m_position),
                                   float(off.blueF() + (on.blueF() - off.blueF()) * m_position),
                                   float(off.alphaF() + (on.alphaF() - off.alphaF()) * m_position));
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * float(Theme::table().disabledOpacity));
    Theme::paintCapsule(painter, track, fill);
    if (hasFocus()) Theme::strokeOutline(painter, QRectF(rect()), rect().height() / 2.0, Theme::color(p, Theme::Role::accent, 0.5), 1.5);

    const qreal knob = track.height() - 4;
    // The knob keeps 2 pixels from the track on each side. At 38 by 22 the track is 36 by 20 and
    // the knob 16, so x runs from 3 (off) to 19 (on).
    const qreal x = track.left() + 2 + (track.width() - knob - 4) * m_position;
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    Theme::paintShadow(painter, knobRect, knob / 2, Theme::color(p, Theme::Role::black, 0.18), 2, QPointF(0, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xf2, 0xf2, 0xf2));
    painter.drawEllipse(knobRect);
}
