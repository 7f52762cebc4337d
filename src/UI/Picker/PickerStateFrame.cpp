/*
 * Lays out the column for a state screen in two steps: begin() starts it with a stretch and the
 * heading, finish() ends it with another.
 */
#include "UI/Picker/PickerStateFrame.h"

#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

QVBoxLayout* PickerStateFrame::begin(QWidget* view, const QString& symbol, Theme::Role symbolTint, const QString& title) {
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(8);
    const QFont titleFont = Theme::font(Theme::TextStyle::title3, QFont::DemiBold);
    heading->addWidget(new SymbolView(symbol, QFontMetrics(titleFont).height(), {symbolTint}));
    heading->addWidget(new ThemedLabel(title, titleFont, {Theme::Role::primary}));
    heading->addStretch(1);
    column->addLayout(heading);
    return column;
}

// Equal to the stretch in begin(), so free height is split evenly and the content is centred;
// anything added afterwards would sit below it.
void PickerStateFrame::finish(QVBoxLayout* column) { column->addStretch(1); }
