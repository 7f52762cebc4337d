#include "UI/Picker/PickerSearchField.h"

#include "UI/Common/Theme.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr qreal cornerRadius = 22;
constexpr int padX = 16;
constexpr int padY = 12;
} // namespace

PickerSearchField::PickerSearchField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(Theme::systemFont(25, QFont::DemiBold, Theme::Design::rounded));
    setPlaceholderText(QStringLiteral("Search prompts or skills..."));
    setTextMargins(padX, padY, padX, padY);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The field paints its own rounded background; the line edit's base stays clear.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

QSize PickerSearchField::sizeHint() const {
    return QSize(200, QFontMetrics(font()).height() + 2 * padY + 4);
}

void PickerSearchField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        const QRectF area(rect());
        // The parent's palette: ours has a clear base.
        const QPalette& p = parentWidget() ? parentWidget()->palette() : palette();
        Theme::paintCard(painter, area, cornerRadius, Theme::material(p, Theme::Material::regular, Theme::isTranslucent(this)),
                         Theme::color(p, Theme::Role::white, 0.16));
    }
    QLineEdit::paintEvent(event);
}

void PickerSearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) Q_EMIT focusChanged(true);
}

void PickerSearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) Q_EMIT focusChanged(false);
}
