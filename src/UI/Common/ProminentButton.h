#pragma once

#include <QPushButton>

// The main button of a view: filled with the accent colour, its title in the highlighted-text
// colour; faded while disabled. `small` is the small control size.
class ProminentButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString& title, bool small = false, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_small;
};
