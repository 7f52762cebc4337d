/*
 * Keeps at most one settings window for this controller. show() builds it when there is none, and
 * an event filter on it turns a close into a queued windowWillClose(), which gives the window up
 * so that the next show() starts over.
 */
#include "UI/Settings/SettingsWindowController.h"

#include "UI/Settings/SettingsView.h"

#include <QEvent>
#include <QVBoxLayout>

SettingsWindowController::SettingsWindowController(QObject* parent) : QObject(parent) {}

SettingsWindowController::~SettingsWindowController() = default;

SettingsView* SettingsWindowController::hostingController() const { return m_hostingController; }

std::unique_ptr<QWidget> SettingsWindowController::makeSettingsWindow(AppState& appState) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Kestavine Settings"));
    window->setMinimumSize(minimumWidth, minimumHeight);
    window->resize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout gives the view to the window, which then deletes it.
    layout->addWidget(new SettingsView(appState));
    return window;
}

void SettingsWindowController::show(AppState& appState) {
    if (!m_window) {
        m_window = makeSettingsWindow(appState);
        m_hostingController = m_window->findChild<SettingsView*>();
        m_window->installEventFilter(this);
    }
    // With a window already there, appState is not used; the call only brings that window forward.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (m_window && watched == m_window.get() && event->type() == QEvent::Close) {
        // Gone once the close has been handled, not inside it.
        QMetaObject::invokeMethod(this, [this] { windowWillClose(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::windowWillClose() {
    if (m_window && m_window->isVisible()) return;  // the close was refused
    m_hostingController = nullptr;
    if (m_window) {
        m_window->removeEventFilter(this);
        // Releasing first makes m_window null at once, so a second queued call finds nothing to
        // drop, while the deletion waits for the event loop.
        m_window.release()->deleteLater();
    }
}
