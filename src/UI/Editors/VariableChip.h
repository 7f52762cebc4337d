#pragma once

#include "UI/Common/ThemedLabel.h"

// A placeholder's name on a capsule of white at 10 %; a label only, clicking it does nothing.
class VariableChip final : public ThemedLabel {
    Q_OBJECT
public:
    VariableChip(const QString& name, int padX, int padY, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_padX;
    int m_padY;
};
