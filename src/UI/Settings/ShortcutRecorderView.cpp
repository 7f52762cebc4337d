/*
 * Shows the current shortcut beside a record and a reset button. A captured or default shortcut
 * goes out through m_onChange and is not stored here; the label follows only when the owner calls
 * setShortcut(). The monitor drives the rest: its listening state decides whether this widget
 * holds the keyboard, and its changes cause render() to update the record button.
 */
#include "UI/Settings/ShortcutRecorderView.h"

#include "UI/Common/CardFrame.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/ThemedLabel.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPointer>

ShortcutRecorderView::ShortcutRecorderView(KeyboardShortcut shortcut, std::function<void(const KeyboardShortcut&)> onChange,
                                           ShortcutCaptureMonitor::KeyTranslation translate, QWidget* parent)
    : QWidget(parent), m_shortcut(shortcut), m_onChange(std::move(onChange)),
      m_monitor(std::make_unique<ShortcutCaptureMonitor>(std::move(translate))), m_observer(this, [this] { render(); }) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    CardFrame::Style style;
    style.radius = 8;
    style.fill = {Theme::Role::secondary, 0.12};
    auto* plate = new CardFrame(style);
    auto* plateLayout = new QHBoxLayout(plate);
    plateLayout->setContentsMargins(12, 8, 12, 8);
    m_label = new ThemedLabel(shortcut.displayLabel(),
                              Theme::font(Theme::TextStyle::body, QFont::Normal, Theme::Design::monospaced));
    plateLayout->addWidget(m_label);
    plate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(plate, 0, Qt::AlignVCenter);

    m_record = new SmallButton(QStringLiteral("Record Shortcut"));
    row->addWidget(m_record, 0, Qt::AlignVCenter);
    connect(m_record, &QPushButton::clicked, this, [this] { toggleRecording(); });

    m_reset = new SmallButton(QStringLiteral("Reset"));
    row->addWidget(m_reset, 0, Qt::AlignVCenter);
    // A recording in progress goes on.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_onChange) m_onChange(KeyboardShortcut::defaultShortcut());
    });

    // The grab follows listening, not recording, so it is given up while the application is
    // inactive.
    connect(m_monitor.get(), &ShortcutCaptureMonitor::listeningChanged, this, [this](bool listening) {
        // An active grab: the window system sends every key here, also one another client grabs.
        if (listening) grabKeyboard();
        else if (keyboardGrabber() == this) releaseKeyboard();
    });
    // Observed so that the button's title follows isRecording; renderNow() sets the first texts
    // without waiting for a change.
    m_observer.observe(m_monitor.get());
    m_observer.renderNow();
}

// Destroying the monitor stops it, which may signal the keyboard release and a render; doing it
// here lets both run while this object's members still exist.
ShortcutRecorderView::~ShortcutRecorderView() { m_monitor.reset(); }

void ShortcutRecorderView::setShortcut(const KeyboardShortcut& shortcut) {
    if (shortcut == m_shortcut) return;
    m_shortcut = shortcut;
    render();
}

void ShortcutRecorderView::toggleRecording() {
    if (m_monitor->isRecording()) {
        m_monitor->stop();
        return;
    }
    // The keys come to the window that has the keyboard: make it ours.
    if (QWidget* top = window(); top && !top->isActiveWindow()) top->activateWindow();
    // The weak pointer lets the callback do nothing once the view is gone.
    QPointer<ShortcutRecorderView> self(this);
    m_monitor->begin([self](const KeyboardShortcut& captured) {
        if (self && self->m_onChange) self->m_onChange(captured);
    });
}

void ShortcutRecorderView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden view must not go on taking the application's key presses.
    m_monitor->stop();
}

void ShortcutRecorderView::render() {
    m_label->setTextIfChanged(m_shortcut.displayLabel());
    const QString title = m_monitor->isRecording() ? QStringLiteral("Press Shortcut...") : QStringLiteral("Record Shortcut");
    if (m_record->text() != title) m_record->setText(title);
}
