#include "UI/Picker/MenuBarPickerPanel.h"

#include "UI/Picker/MenuBarPickerView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QPainterPath roundedOutline(QSizeF size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), MenuBarPickerPanel::cornerRadius, MenuBarPickerPanel::cornerRadius);
    return path;
}

// The ultra-thin material: the window colour at 55 % over whatever lies behind; without a
// compositor nothing shows through, so the colour itself.
QColor materialColor(const QPalette& palette, bool compositing) {
    QColor color = palette.color(QPalette::Window);
    if (compositing) color.setAlphaF(0.55f);
    return color;
}
} // namespace

MenuBarPickerPanel::MenuBarPickerPanel(bool compositing)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_compositing(compositing) {
    setWindowTitle(QStringLiteral("Kestavine"));
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    applyForm();
}

void MenuBarPickerPanel::setContentView(MenuBarPickerView* view) {
    if (m_view) return;
    m_view = view;
    layout()->addWidget(view);
}

void MenuBarPickerPanel::setCompositing(bool compositing) {
    if (compositing == m_compositing || isVisible()) return;
    m_compositing = compositing;
    applyForm();
    // The visual is chosen when the native window is made: have it made again.
    if (windowHandle()) setWindowFlags(windowFlags());
}

void MenuBarPickerPanel::applyForm() {
    setAttribute(Qt::WA_TranslucentBackground, m_compositing);
    setAttribute(Qt::WA_NoSystemBackground, m_compositing);
    if (m_compositing) {
        clearMask();
    } else {
        setMask(QRegion(roundedOutline(size()).toFillPolygon().toPolygon()));
    }
    update();
}

void MenuBarPickerPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_compositing) setMask(QRegion(roundedOutline(size()).toFillPolygon().toPolygon()));
}

void MenuBarPickerPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_compositing) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
    }
    painter.fillPath(roundedOutline(size()), materialColor(palette(), m_compositing));
}
