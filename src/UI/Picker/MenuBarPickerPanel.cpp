/*
 * Keeps the window's translucency attributes and its mask in step with m_compositing: applyForm()
 * sets them at construction and after a switch, and resizeEvent() cuts the mask again for a new
 * size.
 */
#include "UI/Picker/MenuBarPickerPanel.h"

#include "UI/Picker/MenuBarPickerView.h"

#include "UI/Common/Theme.h"

#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QRegion roundedRegion(QSize size) {
    return QRegion(Theme::roundedPath(QRectF(QPointF(0, 0), QSizeF(size)), Theme::table().panelCornerRadius)
                       .toFillPolygon()
                       .toPolygon());
}
} // namespace

MenuBarPickerPanel::MenuBarPickerPanel(bool compositing)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_compositing(compositing) {
    setWindowTitle(QStringLiteral("Kestavine"));
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes after setFixedSize(), because without a compositor the mask is cut from size().
    applyForm();
}

void MenuBarPickerPanel::setContentView(MenuBarPickerView* view) {
    // The first view stays and a later call is ignored. The layout makes the view a child of the
    // panel, which deletes it.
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
        // A mask left from the opaque form would still cut the antialiased corners with hard
        // edges.
        clearMask();
    } else {
        setMask(roundedRegion(size()));
    }
    update();
}

void MenuBarPickerPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_compositing) setMask(roundedRegion(size()));
}
