#pragma once

#include "UI/Common/Theme.h"

#include <QPushButton>

// A button that is only its title, without border or fill (the plain style): the title in a
// colour by role, a faint rounded highlight under the pointer. Its font is the caller's.
class PlainButton final : public QPushButton {
    Q_OBJECT
public:
    explicit PlainButton(const QString& title, Theme::Tint tint = {Theme::Role::primary}, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme::Tint m_tint;
};
