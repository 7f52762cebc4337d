#pragma once

#include "UI/Common/Theme.h"

#include <QToolButton>

// A borderless button showing a symbol (and optionally a title) in a colour by role, with its
// help text as tool tip. The icon follows the palette.
class SymbolButton : public QToolButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, const QString& help, int size = 16, Theme::Tint tint = {Theme::Role::secondary},
                 QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    void setTint(Theme::Tint tint);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshIcon();

    QString m_symbol;
    Theme::Tint m_tint;
};
