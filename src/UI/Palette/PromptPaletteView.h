#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "UI/Common/ViewObserver.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class AppState;
class CapsuleBadge;
class KeyedRowList;
class PaletteViewState;
class ProminentButton;
class QLineEdit;
class QMenu;
class QPushButton;
class QShortcut;
class QSplitter;
class QStackedWidget;
class SelectableTextView;
class ShareConfirmationBannerView;
class SymbolView;
class ThemedLabel;
class VariableFillView;

// The stand-alone palette: a header (title, the captured application, the permissions warning,
// the search field, the status row), the category sidebar, the prompt list and the preview of
// the selected prompt side by side (the variable form in their place while a prompt waits for its
// values), and the footer's actions. A thin layout over PaletteViewState and the hub.
class PromptPaletteView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 980;
    static constexpr int height = 620;

    explicit PromptPaletteView(AppState& appState, QWidget* parent = nullptr);
    ~PromptPaletteView() override;

    PaletteViewState& state() const { return *m_state; }
    // Runs after Close and Browse Library have dismissed the palette (the window's host closes it).
    std::function<void()> onDismissed;

    // The menus of a prompt row and of a category row (built afresh for each opening).
    QMenu* makePromptMenu(const PromptItem& prompt);
    QMenu* makeCategoryMenu(const PromptCategory& category);

    // The pieces, for tests.
    QLineEdit* searchField() const { return m_search; }
    ThemedLabel* focusedAppLabel() const { return m_focusedApp; }
    QWidget* permissionsWarning() const { return m_permissions; }
    QWidget* statusRow() const { return m_statusRow; }
    ThemedLabel* statusLabel() const { return m_statusText; }
    ShareConfirmationBannerView* shareBanner() const { return m_banner; }
    KeyedRowList* sidebar() const { return m_sidebar; }
    KeyedRowList* promptList() const { return m_list; }
    // The section titles and the prompt ids of the list, in order ("#Recent", "#All Prompts", then ids).
    QStringList listOutline() const;
    QWidget* contentSplit() const;
    VariableFillView* fillView() const { return m_fill; }
    ThemedLabel* previewTitle() const { return m_previewTitle; }
    CapsuleBadge* previewCategory() const { return m_previewCategory; }
    QWidget* previewVariablesLabel() const { return m_previewVariables; }
    SelectableTextView* previewText() const { return m_previewText; }
    ThemedLabel* previewPlaceholder() const { return m_previewPlaceholder; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* shareButton() const { return m_share; }
    QPushButton* insertButton() const;
    QPushButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeContent();
    QWidget* makePreview();
    QWidget* makeFooter();
    void render();
    void renderStatus();
    void renderSidebar();
    void renderList();
    void renderPreview();
    void renderMiddle();
    void placeBanner();
    void dismissed();

    AppState& m_appState;
    PaletteViewState* m_state = nullptr;
    bool m_appeared = false;

    ThemedLabel* m_focusedApp = nullptr;
    QWidget* m_permissions = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_statusRow = nullptr;
    QWidget* m_bannerSlot = nullptr;
    ThemedLabel* m_statusText = nullptr;
    ShareConfirmationBannerView* m_banner = nullptr;
    QUuid m_bannerID;
    QStackedWidget* m_middle = nullptr;
    QSplitter* m_split = nullptr;
    KeyedRowList* m_sidebar = nullptr;
    KeyedRowList* m_list = nullptr;
    QStackedWidget* m_previewPages = nullptr;
    ThemedLabel* m_previewTitle = nullptr;
    CapsuleBadge* m_previewCategory = nullptr;
    QWidget* m_previewVariables = nullptr;
    SelectableTextView* m_previewText = nullptr;
    ThemedLabel* m_previewPlaceholder = nullptr;
    QWidget* m_fillHost = nullptr;
    VariableFillView* m_fill = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_share = nullptr;
    ProminentButton* m_insert = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<QShortcut*> m_insertKeys;
    std::vector<Subscription> m_subscriptions;
    ViewObserver m_observer;
};
