#pragma once

#include "UI/Common/ShareButton.h"
#include "UI/Common/ViewObserver.h"

#include <QPointer>
#include <QWidget>

class AppState;
class LibraryFillOverlay;
class LibraryResultsPane;
class LibrarySidebarView;
class NewItemMenuButton;
class PickerViewState;
class PlainButton;
class QPushButton;
class QStackedWidget;
class SignInStateView;
class SmallButton;
class ThemedLabel;

// The picker's library route: the header (Back on Escape, "Library" over the sync state, the
// chosen category's share, the New menu), the sign-in piece or the browser (the sidebar of
// filters beside the results pane), the bottom row (the item count, "Settings...", "Quit"), and
// Fill & Copy over it all. Re-renders from the hub and the picker state, once per burst of
// announcements and only while it is shown; the library's results are computed once a render.
class LibraryBrowserView final : public QWidget {
    Q_OBJECT
public:
    LibraryBrowserView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    SmallButton* backButton() const { return m_back; }
    ThemedLabel* syncLabel() const { return m_sync; }
    // The chosen category's share control; none unless the filter names a category that exists.
    ShareButton* categoryShareButton() const { return m_categoryShare; }
    NewItemMenuButton* newMenuButton() const { return m_new; }
    QStackedWidget* bodyStack() const { return m_body; }
    SignInStateView* signInStateView() const { return m_signIn; }
    QWidget* browser() const { return m_browser; }
    LibrarySidebarView* sidebar() const { return m_sidebar; }
    LibraryResultsPane* resultsPane() const { return m_pane; }
    ThemedLabel* countLabel() const { return m_count; }
    PlainButton* settingsButton() const { return m_settings; }
    PlainButton* quitButton() const { return m_quit; }
    LibraryFillOverlay* fillOverlay() const { return m_overlay; }

    // Renders now (tests, and the first showing).
    void renderNow() { m_observer.renderNow(); }

Q_SIGNALS:
    // A render has brought every piece up to the state (the benchmark times up to the paint after it).
    void rendered();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeBottomRow();
    void render();
    void renderCategoryShare();
    void cancel();

    AppState& m_appState;
    PickerViewState& m_picker;
    SmallButton* m_back = nullptr;
    ThemedLabel* m_sync = nullptr;
    QWidget* m_shareSlot = nullptr;
    QPointer<ShareButton> m_categoryShare;
    QString m_categoryShareKey;
    NewItemMenuButton* m_new = nullptr;
    QStackedWidget* m_body = nullptr;
    SignInStateView* m_signIn = nullptr;
    QWidget* m_browser = nullptr;
    LibrarySidebarView* m_sidebar = nullptr;
    LibraryResultsPane* m_pane = nullptr;
    ThemedLabel* m_count = nullptr;
    PlainButton* m_settings = nullptr;
    PlainButton* m_quit = nullptr;
    LibraryFillOverlay* m_overlay = nullptr;
    ViewObserver m_observer;
};
