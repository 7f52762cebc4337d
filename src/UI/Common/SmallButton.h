#pragma once

#include <QPushButton>

// A bordered button of the small control size: the caption font, its width that of its symbol
// and title (the desktop style's minimum width of 80 does not apply).
class SmallButton : public QPushButton {
    Q_OBJECT
public:
    explicit SmallButton(const QString& title, QWidget* parent = nullptr);
    // A symbol before the title, in the primary colour of the palette (kept when it changes).
    void setSymbol(const QString& symbol);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshSymbol();
    QString m_symbol;
};
