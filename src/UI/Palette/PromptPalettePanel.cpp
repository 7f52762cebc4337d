/*
 * A frameless, fixed-size window that stays on top and hosts one palette view, with its own close
 * button and dragging in place of a title bar. A left press on the background asks the window
 * system to move the window; if that is refused, the mouse handlers move it themselves until the
 * release.
 */
#include "UI/Palette/PromptPalettePanel.h"

#include "UI/Common/SymbolButton.h"
#include "UI/Palette/PromptPaletteView.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// Where the window button sits, as the title bar's would.
constexpr QPoint closeButtonOrigin{3, 2};
} // namespace

PromptPalettePanel::PromptPalettePanel()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Kestavine"));
    setFixedSize(PromptPaletteView::width, PromptPaletteView::height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_closeButton = new SymbolButton(QStringLiteral("xmark"), QStringLiteral("Close"), 12, {Theme::Role::secondary}, this);
    m_closeButton->setFixedSize(m_closeButton->sizeHint());
    m_closeButton->move(closeButtonOrigin);
    connect(m_closeButton, &QAbstractButton::clicked, this, &QWidget::close);
}

void PromptPalettePanel::setContentView(PromptPaletteView* view) {
    // The first view stays; a later call changes nothing.
    if (m_view) return;
    m_view = view;
    layout()->addWidget(view);
    // The view was added after the button and would otherwise lie above it.
    m_closeButton->raise();
}

void PromptPalettePanel::mousePressEvent(QMouseEvent* event) {
    // Only presses no child took reach here: the background.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    m_dragging = true;
    // Pressed at (500, 300) with the frame at (420, 260), the offset is (80, 40); a move to (510,
    // 320) then puts the frame at (430, 280).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void PromptPalettePanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - m_dragOffset);
}

void PromptPalettePanel::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void PromptPalettePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_closeButton->raise();
}
