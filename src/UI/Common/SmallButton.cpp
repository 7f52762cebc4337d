#include "UI/Common/SmallButton.h"

#include "UI/Common/Theme.h"

#include <QFontMetrics>

#include <algorithm>

SmallButton::SmallButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFont(Theme::font(Theme::TextStyle::caption, QFont::Medium));
    setIconSize(QSize(11, 11));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SmallButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * 9;
    if (!icon().isNull()) width += iconSize().width() + 5;
    return QSize(width, std::max(metrics.height(), iconSize().height()) + 2 * 4);
}
