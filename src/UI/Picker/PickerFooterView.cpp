/*
 * Builds the bottom bar and keeps its buttons in step with whether a user is present. Clicks act
 * through the picker's state (a new route, an editor, quitting), except Sign Out, which goes
 * straight to the hub; no screen is switched here. The observer runs render() for changes in the
 * hub, and the first pass comes at the end of the constructor, once the buttons it touches exist.
 * The icon is kept up separately, through changeEvent().
 */
#include "UI/Picker/PickerFooterView.h"

#include "State/AppState.h"
#include "UI/Common/IconProvider.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/Theme.h"
#include "UI/Picker/PickerViewState.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

PickerFooterView::PickerFooterView(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_observer(this, [this] { render(); }) {
    const QFont caption = Theme::font(Theme::TextStyle::caption, QFont::Medium);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);

    // The handlers below hold the picker's state weakly, so a click that comes after it is gone
    // does nothing.
    QPointer<PickerViewState> state(&picker);
    m_new = new QToolButton();
    m_new->setText(QStringLiteral("New"));
    m_new->setFont(caption);
    m_new->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The menu opens on the press itself; the button has no action of its own.
    m_new->setPopupMode(QToolButton::InstantPopup);
    m_new->setIconSize(QSize(11, 11));
    m_new->setCursor(Qt::PointingHandCursor);
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
    m_menu = new QMenu(m_new);
    m_newPrompt = m_menu->addAction(QStringLiteral("New Prompt"));
    m_newSkill = m_menu->addAction(QStringLiteral("New Skill"));
    m_new->setMenu(m_menu);
    connect(m_newPrompt, &QAction::triggered, this, [state] {
        if (state) state->openNewPromptEditor(PickerPanelRoute::picker);
    });
    connect(m_newSkill, &QAction::triggered, this, [state] {
        if (state) state->openSkillEditor();
    });
    row->addWidget(m_new);

    m_library = new SmallButton(QStringLiteral("View Library"));
    row->addWidget(m_library);
    connect(m_library, &QPushButton::clicked, this, [state] {
        if (state) state->route = PickerPanelRoute::library;
    });
    m_settings = new SmallButton(QStringLiteral("Settings..."));
    row->addWidget(m_settings);
    connect(m_settings, &QPushButton::clicked, this, [state] {
        if (state) state->route = PickerPanelRoute::settings;
    });
    row->addStretch(1);
    m_signOut = new SmallButton(QStringLiteral("Sign Out"));
    row->addWidget(m_signOut);
    connect(m_signOut, &QPushButton::clicked, this, [this] { m_appState.signOut(); });
    m_quit = new SmallButton(QStringLiteral("Quit"));
    row->addWidget(m_quit);
    connect(m_quit, &QPushButton::clicked, this, [state] {
        if (state) state->quit();
    });

    refreshIcon();
    m_observer.observeHub(appState);
    m_observer.renderNow();
}

void PickerFooterView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshIcon();
}

void PickerFooterView::refreshIcon() {
    // The icon is made with a colour taken from the palette at this moment, so it has to be made
    // again when the palette changes.
    m_new->setIcon(IconProvider::icon(QStringLiteral("plus"), Theme::color(palette(), Theme::Role::primary)));
}

void PickerFooterView::render() {
    // "Signed in" here is a user being present, whatever the configuration says.
    const bool signedIn = m_appState.authService().signedInUser()().has_value();
    // Settings and Quit are left out, so they stay usable when nobody is signed in.
    ViewObserver::setEnabled(m_new, signedIn);
    ViewObserver::setEnabled(m_library, signedIn);
    ViewObserver::setEnabled(m_signOut, signedIn);
}
