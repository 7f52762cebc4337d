#pragma once

#include "UI/Common/Theme.h"

#include <QString>

class QVBoxLayout;
class QWidget;

// The frame the sign-in and the permissions states share: a column with 16 between items, inset
// 24 on every side, its content centred in the free height and kept at the leading edge, headed
// by a symbol and a title in the title-3 style, semibold. The caller adds the rest of the content,
// then finish() closes the column.
namespace PickerStateFrame {
QVBoxLayout* begin(QWidget* view, const QString& symbol, Theme::Role symbolTint, const QString& title);
void finish(QVBoxLayout* column);
} // namespace PickerStateFrame
