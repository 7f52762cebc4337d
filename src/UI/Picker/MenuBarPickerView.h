#pragma once

#include "UI/Common/ViewObserver.h"
#include "UI/Picker/PickerPanelRoute.h"

#include <QPointer>
#include <functional>
#include <QUuid>
#include <QWidget>

class AppState;
class CompactVariableFillView;
class LibraryBrowserView;
class MenuBarPromptEditorView;
class PermissionsStateView;
class PickerFooterView;
class PickerHeaderView;
class PickerViewState;
class QPushButton;
class QStackedWidget;
class SearchAndResultsView;
class SettingsView;
class ShareConfirmationBannerView;
class SignInStateView;
class WindowAccessor;

// The content of the picker panel (520 by 640): the rounded translucent frame with its glows and
// border, the share banner over it, and the four routes (picker, library, settings, new prompt).
// Built once; the panel calls resetForShowing() at every showing, which starts the view state
// afresh as a newly built view would.
class MenuBarPickerView final : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarPickerView(AppState& appState, QWidget* parent = nullptr);
    ~MenuBarPickerView() override;

    // Puts the view state back to its initial values, as a freshly built view has them; the
    // panel calls it at every showing.
    void resetForShowing();

    PickerViewState& state() const { return *m_state; }

    // The pieces, for the panel and for tests.
    QStackedWidget* routeStack() const { return m_routes; }
    QStackedWidget* middleStack() const { return m_middle; }
    PickerHeaderView* header() const { return m_header; }
    CompactVariableFillView* variableFillView() const { return m_variableFill; }
    SignInStateView* signInStateView() const { return m_signIn; }
    PermissionsStateView* permissionsStateView() const { return m_permissions; }
    SearchAndResultsView* searchAndResultsView() const { return m_results; }
    PickerFooterView* footer() const { return m_footer; }
    LibraryBrowserView* libraryView() const { return m_library; }
    SettingsView* settingsView() const { return m_settings; }
    QPushButton* settingsBackButton() const { return m_settingsBack; }
    // The editor of the new-prompt route; built anew each time the route is entered.
    MenuBarPromptEditorView* promptEditor() const;
    // The banner of the confirmation shown now; none without one.
    ShareConfirmationBannerView* shareBanner() const;

    static constexpr int bannerInsetX = 16;
    static constexpr int bannerInsetTop = 14;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makePickerContent();
    QWidget* makeSettingsContent();
    void render();
    void renderRoute();
    void renderBanner();
    void appear();
    void routeWillChange(PickerPanelRoute route);
    void focusSearchOnNextTurn();
    void placeBanner(ShareConfirmationBannerView* banner, bool animated);
    void dismissBanner(ShareConfirmationBannerView* banner);
    void slideBanner(QWidget* banner, QPoint from, QPoint to, bool entering, std::function<void()> done);

    AppState& m_appState;
    PickerViewState* m_state = nullptr;
    WindowAccessor* m_accessor = nullptr;
    QStackedWidget* m_routes = nullptr;
    QStackedWidget* m_middle = nullptr;
    PickerHeaderView* m_header = nullptr;
    CompactVariableFillView* m_variableFill = nullptr;
    SignInStateView* m_signIn = nullptr;
    PermissionsStateView* m_permissions = nullptr;
    SearchAndResultsView* m_results = nullptr;
    PickerFooterView* m_footer = nullptr;
    LibraryBrowserView* m_library = nullptr;
    SettingsView* m_settings = nullptr;
    QPushButton* m_settingsBack = nullptr;
    QWidget* m_newPromptPage = nullptr;
    QPointer<MenuBarPromptEditorView> m_promptEditor;
    QPointer<ShareConfirmationBannerView> m_banner;
    QUuid m_bannerID;
    QWidget* m_border = nullptr;
    PickerPanelRoute m_shownRoute = PickerPanelRoute::picker;
    ViewObserver m_observer;
    std::vector<Subscription> m_subscriptions;
};
