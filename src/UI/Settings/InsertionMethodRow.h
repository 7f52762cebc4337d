#pragma once

#include "Models/InsertionMethod.h"

#include <QAbstractButton>

class SymbolView;
class ThemedLabel;

// One choosable insertion method of the Insertion card: a radio symbol, the method's title and
// its one-line description on a rounded card, tinted with the accent colour while selected. A
// click chooses it (also when it is chosen already).
class InsertionMethodRow final : public QAbstractButton {
    Q_OBJECT
public:
    InsertionMethodRow(InsertionMethod method, const QString& title, const QString& description, QWidget* parent = nullptr);

    InsertionMethod method() const { return m_method; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString symbol() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InsertionMethod m_method;
    bool m_selected = false;
    SymbolView* m_symbol = nullptr;
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_description = nullptr;
};
