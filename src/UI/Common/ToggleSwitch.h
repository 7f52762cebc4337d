#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch (the platform's switch-style toggle): a capsule track, filled with the accent
// colour when on, and a round knob that slides. Its label is hidden; the accessible name says
// what it switches. setCheckedQuietly() shows a state without announcing a toggle.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    // Shows `checked` (the stored value) without emitting toggled() or clicked().
    void setCheckedQuietly(bool checked);

    QSize sizeHint() const override { return QSize(38, 22); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slideTo(bool checked);

    qreal m_position = 0;  // 0 off, 1 on
    QVariantAnimation* m_slide = nullptr;
};
