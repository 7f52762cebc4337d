/*
 * Builds the pages of the panel and keeps them in step with two sources, the app state and the
 * view's own PickerViewState. A change in either reaches render() through m_observer; it selects
 * the pages by index, makes or drops the prompt editor and swaps the share banner. Search focus
 * and prompt selection are handled apart from rendering, by the two subscriptions and by appear(),
 * which runs at each showing. The pages live as long as the view, while the editor and the banner
 * come and go.
 */
#include "UI/Picker/MenuBarPickerView.h"

#include "State/AppState.h"
#include "UI/Common/DividerLine.h"
#include "UI/Common/ShareConfirmationBannerView.h"
#include "UI/Common/RouteHeader.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/Theme.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/WindowAccessor.h"
#include "UI/Editors/MenuBarPromptEditorView.h"
#include "UI/Library/LibraryBrowserView.h"
#include "UI/Picker/CompactVariableFillView.h"
#include "UI/Picker/PermissionsStateView.h"
#include "UI/Picker/PickerFooterView.h"
#include "UI/Picker/PickerHeaderView.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Picker/SearchAndResultsView.h"
#include "UI/Picker/SignInStateView.h"
#include "UI/Settings/SettingsView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The frame's edge, drawn over everything the routes paint.
class FrameBorder final : public QWidget {
public:
    // The border covers the whole panel, so it has to let mouse events through to the routes under
    // it.
    explicit FrameBorder(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Theme::Table& t = Theme::table();
        Theme::strokeOutline(painter, QRectF(rect()), t.panelCornerRadius, Theme::color(palette(), Theme::Role::white, t.panelBorderOpacity));
    }
};

// The spring of the design (response 0.22 s, damping 0.85) is close to this ease.
constexpr int bannerAnimationMs = 220;

} // namespace

MenuBarPickerView::MenuBarPickerView(AppState& appState, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_state(new PickerViewState(appState, this)),
      m_observer(this, [this] { render(); }) {
    setFixedSize(Theme::table().panelSize);
    setAttribute(Qt::WA_StyledBackground, false);

    // A window is assigned only when it differs from the stored one, so that the report() at the
    // end of each render() does not keep writing to the state that m_observer watches.
    m_accessor = new WindowAccessor([this](QWindow* window) {
        if (m_state->window().data() != window) m_state->window = QPointer<QWindow>(window);
    }, this);

    // The pages are added in the order of PickerPanelRoute, because renderRoute() uses int(route)
    // as the page index. A new route needs its page at the matching place.
    m_routes = new QStackedWidget(this);
    m_routes->setGeometry(rect());
    m_routes->addWidget(makePickerContent());                      // picker
    m_library = new LibraryBrowserView(appState, *m_state);
    m_routes->addWidget(m_library);                                 // library
    m_routes->addWidget(makeSettingsContent());                     // settings
    m_newPromptPage = new QWidget();
    auto* editorLayout = new QVBoxLayout(m_newPromptPage);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    m_routes->addWidget(m_newPromptPage);                           // newPrompt

    // Made after m_routes and so stacked above it; renderBanner() raises it again when a banner is
    // put on top.
    m_border = new FrameBorder(this);
    m_border->setGeometry(rect());

    m_observer.observeHub(appState);
    m_observer.observe(m_state);
    QPointer<MenuBarPickerView> self(this);
    m_subscriptions.push_back(m_state->route.subscribeToAssignments([self](const PickerPanelRoute& route) {
        if (!self) return;
        self->routeWillChange(route);
    }));
    m_subscriptions.push_back(appState.query.subscribeToAssignments([self](const QString&) {
        if (!self) return;
        // The new query is stored once the announcement is over.
        QMetaObject::invokeMethod(
            self, [self] { if (self) self->m_appState.ensurePromptSelection(); }, Qt::QueuedConnection);
    }));
    // The first render comes last, since it uses the route stack, the middle stack, the accessor
    // and, with a banner, the border.
    m_observer.renderNow();
}

MenuBarPickerView::~MenuBarPickerView() = default;

// These two are defined here and not in the header, where the classes are only declared: getting
// the pointer out of a QPointer needs the complete type.
MenuBarPromptEditorView* MenuBarPickerView::promptEditor() const { return m_promptEditor; }
ShareConfirmationBannerView* MenuBarPickerView::shareBanner() const { return m_banner; }

QWidget* MenuBarPickerView::makePickerContent() {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new PickerHeaderView(m_appState, *m_state);
    m_header->setContentsMargins(16, 16, 16, 16);
    // The header and the footer keep their height; the middle gives way (its results scroll).
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(m_header);

    m_middle = new QStackedWidget();
    m_variableFill = new CompactVariableFillView(m_appState, *m_state);
    m_signIn = new SignInStateView(m_appState, *m_state);
    m_permissions = new PermissionsStateView(m_appState, *m_state);
    m_results = new SearchAndResultsView(m_appState, *m_state);
    // In the order of PickerViewState::Middle.
    m_middle->addWidget(m_variableFill);
    m_middle->addWidget(m_signIn);
    m_middle->addWidget(m_permissions);
    m_middle->addWidget(m_results);
    column->addWidget(m_middle, 1);

    column->addWidget(new DividerLine());
    m_footer = new PickerFooterView(m_appState, *m_state);
    m_footer->setFont(Theme::font(Theme::TextStyle::caption));
    m_footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(m_footer);
    return page;
}

QWidget* MenuBarPickerView::makeSettingsContent() {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_settingsBack = addRouteHeader(column, QStringLiteral("Settings"),
                                    QStringLiteral("Return to the prompt picker when you're done."));
    connect(m_settingsBack, &QPushButton::clicked, this, [this] { m_state->route = PickerPanelRoute::picker; });
    // The cancel key, wherever the focus is in the panel (also nowhere, after a click on the
    // gear); only while the settings show, since a hidden page's shortcut does not fire.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setContext(Qt::WindowShortcut);
    // The key clicks the button rather than setting the route itself, so both ways back share one
    // handler.
    connect(escape, &QShortcut::activated, m_settingsBack, &QPushButton::click);

    m_settings = new SettingsView(m_appState);
    column->addWidget(m_settings, 1);
    return page;
}

void MenuBarPickerView::resetForShowing() {
    m_state->reset();
    // A view that is already visible gets no show event from being shown again, so appear() is
    // called here; for a hidden one showEvent() does it.
    if (isVisible()) appear();
}

void MenuBarPickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    appear();
}

void MenuBarPickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_routes->setGeometry(rect());
    m_border->setGeometry(rect());
    // A resize puts the banner straight at its place, without sliding it in again.
    if (m_banner) placeBanner(m_banner, false);
}

void MenuBarPickerView::appear() {
    m_appState.ensurePromptSelection();
    if (m_state->route() == PickerPanelRoute::picker && m_appState.pickerAutoFocusSearch()) focusSearchOnNextTurn();
    m_accessor->report();
}

// Takes the coming route as an argument and does not read m_state->route(). Going to the picker
// asks for search focus if the preference allows it; in the other cases, including the picker with
// auto focus off, a set searchFocused is cleared.
void MenuBarPickerView::routeWillChange(PickerPanelRoute route) {
    if (route == PickerPanelRoute::picker && m_appState.pickerAutoFocusSearch()) focusSearchOnNextTurn();
    else if (m_state->searchFocused()) m_state->searchFocused = false;
}

void MenuBarPickerView::focusSearchOnNextTurn() {
    QPointer<MenuBarPickerView> self(this);
    // Queued, so the focus is requested only after the current call has returned to the event
    // loop, when the showing or route change that led here has run its course.
    QMetaObject::invokeMethod(
        this, [self] { if (self) self->m_state->searchFocused = true; }, Qt::QueuedConnection);
}

void MenuBarPickerView::render() {
    renderRoute();
    // The enum value is the page index, so this relies on the order in which makePickerContent()
    // fills the stack.
    m_middle->setCurrentIndex(int(m_state->middle()));
    renderBanner();
    m_accessor->report();
}

// Compares the route with m_shownRoute, the one of the last render. A render that finds newPrompt
// both times keeps the editor and the text in it; going from picker to newPrompt makes a new one,
// and leaving newPrompt drops it.
void MenuBarPickerView::renderRoute() {
    const PickerPanelRoute route = m_state->route();
    if (route == PickerPanelRoute::newPrompt && (m_shownRoute != PickerPanelRoute::newPrompt || !m_promptEditor)) {
        // A fresh editor each time the route is entered; the old one may be in its own callback.
        if (m_promptEditor) m_promptEditor->deleteLater();
        // The callbacks hold the view state through a QPointer, so a call after it is gone does
        // nothing.
        QPointer<PickerViewState> state(m_state);
        m_promptEditor = new MenuBarPromptEditorView(
            m_appState,
            [state] {
                if (state) state->editorCancelled();
            },
            [state] {
                if (state) state->editorSaved();
            },
            m_newPromptPage);
        m_newPromptPage->layout()->addWidget(m_promptEditor);
    } else if (route != PickerPanelRoute::newPrompt && m_promptEditor) {
        m_promptEditor->deleteLater();
        // deleteLater() leaves the object alive until the event loop runs, so the pointer is
        // cleared by hand for promptEditor() to return null at once.
        m_promptEditor = nullptr;
    }
    m_shownRoute = route;
    if (m_routes->currentIndex() != int(route)) m_routes->setCurrentIndex(int(route));
}

// Goes by the confirmation's id, with a null id for none. The same id returns early, so the many
// renders caused by other changes do not restart the slide. When id A gives way to id B, A slides
// out while B slides in; when it gives way to none, A only slides out.
void MenuBarPickerView::renderBanner() {
    const auto& confirmation = m_appState.shareConfirmation();
    const QUuid shownID = confirmation ? confirmation->id : QUuid();
    if (shownID == m_bannerID) return;
    if (m_banner) dismissBanner(m_banner);
    m_banner = nullptr;
    m_bannerID = shownID;
    if (!confirmation) return;
    QPointer<AppState> state(&m_appState);
    // Copied, because the banner's callback runs later, when the app state may hold another
    // confirmation; the copy tells dismissShareConfirmation() which one is meant.
    const ShareConfirmation shown = *confirmation;
    m_banner = new ShareConfirmationBannerView(
        shown, [state, shown] { if (state) state->dismissShareConfirmation(shown); }, m_appState.sleeper(), this);
    // Placed before it is shown, so that it does not appear for a moment at its default position.
    // Nothing slides while the panel is hidden.
    placeBanner(m_banner, isVisible());
    m_banner->show();
    m_banner->raise();
    // The new banner was raised above everything, so the border goes back on top of it.
    m_border->raise();
}

// The widget is larger than the card it paints, by shadowMargin on each side. In a panel 520 wide
// the card gets 520 - 2 * 16 = 488, and the widget 488 plus two margins; moving it to 16 - margin
// puts the card's left edge at 16, and likewise its top at 14.
void MenuBarPickerView::placeBanner(ShareConfirmationBannerView* banner, bool animated) {
    const int margin = ShareConfirmationBannerView::shadowMargin;
    const int width = this->width() - 2 * bannerInsetX + 2 * margin;
    banner->setFixedWidth(width);
    banner->adjustSize();
    const QPoint shown(bannerInsetX - margin, bannerInsetTop - margin);
    if (!animated) {
        banner->move(shown);
        return;
    }
    // In from the top edge, fading in; the effect goes once it is in.
    QPointer<ShareConfirmationBannerView> guard(banner);
    slideBanner(banner, QPoint(shown.x(), -banner->height()), shown, true, [guard] {
        if (guard) guard->setGraphicsEffect(nullptr);
    });
}

void MenuBarPickerView::dismissBanner(ShareConfirmationBannerView* banner) {
    // A hidden panel has nothing to animate, so the banner is dropped without a slide.
    if (!isVisible()) {
        banner->deleteLater();
        return;
    }
    // Out through the top edge, fading, then gone.
    QPointer<ShareConfirmationBannerView> guard(banner);
    slideBanner(banner, banner->pos(), QPoint(banner->x(), -banner->height()), false, [guard] {
        if (guard) guard->deleteLater();
    });
}

// Moves the banner and fades it over the same time. The group is a child of the banner and the two
// animations are children of the group, so deleting the banner in mid-slide ends them too. `done`
// runs when the group finishes, with the banner as context, hence not after the banner is gone.
void MenuBarPickerView::slideBanner(QWidget* banner, QPoint from, QPoint to, bool entering, std::function<void()> done) {
    auto* fade = new QGraphicsOpacityEffect(banner);
    // The widget takes ownership of the effect and deletes the one it had before.
    banner->setGraphicsEffect(fade);
    auto* group = new QParallelAnimationGroup(banner);
    auto* slide = new QPropertyAnimation(banner, "pos", group);
    slide->setDuration(bannerAnimationMs);
    slide->setStartValue(from);
    slide->setEndValue(to);
    slide->setEasingCurve(entering ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    auto* opacity = new QPropertyAnimation(fade, "opacity", group);
    opacity->setDuration(bannerAnimationMs);
    opacity->setStartValue(entering ? 0.0 : 1.0);
    opacity->setEndValue(entering ? 1.0 : 0.0);
    connect(group, &QAbstractAnimation::finished, banner, std::move(done));
    // Puts the banner at its start before the animation runs, so it is not painted at another
    // place first.
    banner->move(from);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void MenuBarPickerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Table& t = Theme::table();
    const QRectF area(rect());
    const bool translucent = Theme::isTranslucent(this);
    // The rounded clip only where the update reaches a corner: a clip path is the costly part of
    // repainting the middle of the panel (a list that scrolls or changes).
    const qreal r = t.panelCornerRadius;
    const QRectF dirty(event->rect());
    // The corners are avoided by an update that stays inside the upright strip between the left
    // and right corners, or inside the level strip between the top and bottom ones. With a radius
    // of 20 in a panel 520 wide, an update from x 100 to 400 fits the upright strip of 20 to 500
    // at any height; one that starts at (0, 0) fits neither and is clipped.
    const bool clearOfCorners = area.adjusted(r, 0, -r, 0).contains(dirty) || area.adjusted(0, r, 0, -r).contains(dirty);
    if (!clearOfCorners) painter.setClipPath(Theme::roundedPath(area, r));
    // Source mode replaces the pixels together with their alpha, so the material does not build up
    // over what was painted before. The wash and the glows need SourceOver again to blend onto it.
    if (translucent) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Theme::material(palette(), Theme::Material::ultraThin, translucent));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    QLinearGradient wash(area.topLeft(), area.bottomRight());
    wash.setColorAt(0, Theme::color(palette(), Theme::Role::window, 0.82));
    wash.setColorAt(1, Theme::color(palette(), Theme::Role::window, 0.72));
    painter.fillRect(area, wash);

    // In a panel of 520 by 640 the centre is (260, 320), which puts the cyan glow at (70, 75),
    // near the top left, and the mint one at (450, 570), near the bottom right.
    const QPointF centre = area.center();
    Theme::paintGlow(painter, centre + QPointF(-190, -245), 130, Theme::color(palette(), Theme::Role::cyan, 0.13), 38);
    Theme::paintGlow(painter, centre + QPointF(190, 250), 130, Theme::color(palette(), Theme::Role::mint, 0.10), 44);
}
