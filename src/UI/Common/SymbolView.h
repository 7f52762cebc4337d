#pragma once

#include "UI/Common/Theme.h"

#include <QWidget>

// A symbol of the icon provider drawn at a fixed size in a colour by role.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, int size, Theme::Tint tint = {}, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setTint(Theme::Tint tint);
    QString symbol() const { return m_symbol; }
    Theme::Tint tint() const { return m_tint; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_size;
    Theme::Tint m_tint;
};
