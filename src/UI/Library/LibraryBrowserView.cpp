#include "UI/Library/LibraryBrowserView.h"

#include "State/AppState.h"
#include "UI/Common/DividerLine.h"
#include "UI/Common/PlainButton.h"
#include "UI/Common/ShareButton.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Library/LibraryFillOverlay.h"
#include "UI/Library/LibraryResultsPane.h"
#include "UI/Library/LibrarySidebarView.h"
#include "UI/Picker/NewItemMenuButton.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Picker/SignInStateView.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

LibraryBrowserView::LibraryBrowserView(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_picker(picker), m_observer(this, [this] { render(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new DividerLine());

    m_body = new QStackedWidget();
    m_signIn = new SignInStateView(appState, picker);
    m_body->addWidget(m_signIn);
    m_browser = new QWidget();
    auto* split = new QHBoxLayout(m_browser);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    m_sidebar = new LibrarySidebarView(picker);
    split->addWidget(m_sidebar);
    split->addWidget(new DividerLine(0.12, nullptr, Qt::Vertical));
    m_pane = new LibraryResultsPane(appState, picker);
    split->addWidget(m_pane, 1);
    m_body->addWidget(m_browser);
    column->addWidget(m_body, 1);
    column->addWidget(makeBottomRow());

    m_overlay = new LibraryFillOverlay(picker, this);
    m_overlay->setGeometry(rect());

    // The cancel key wherever the focus is on this route: it closes Fill & Copy while that shows
    // (leaving the route would keep it pending for the next visit), else goes back. One shortcut
    // for both: two on one key would fire neither.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { cancel(); });

    m_observer.observeHub(appState);
    m_observer.observe(&picker);
    m_observer.renderNow();
}

QWidget* LibraryBrowserView::makeHeader() {
    auto* header = new QWidget();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    m_back = new SmallButton(QStringLiteral("Back"));
    m_back->setSymbol(QStringLiteral("chevron.left"));
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    connect(m_back, &QPushButton::clicked, this, [this] { m_picker.route = PickerPanelRoute::picker; });

    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(new ThemedLabel(QStringLiteral("Library"), Theme::TextStyle::headline, {Theme::Role::primary},
                                      QFont::DemiBold));
    m_sync = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_sync->setSingleLine();
    titles->addWidget(m_sync);
    row->addLayout(titles, 1);

    m_shareSlot = new QWidget();
    auto* slot = new QHBoxLayout(m_shareSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_shareSlot, 0, Qt::AlignVCenter);
    m_new = new NewItemMenuButton(m_picker, PickerPanelRoute::library);
    row->addWidget(m_new, 0, Qt::AlignVCenter);
    return header;
}

QWidget* LibraryBrowserView::makeBottomRow() {
    auto* bottom = new QWidget();
    const QFont caption = Theme::font(Theme::TextStyle::caption);
    bottom->setFont(caption);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(14, 14, 14, 14);
    m_count = new ThemedLabel(QString(), caption, {Theme::Role::tertiary});
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_settings = new PlainButton(QStringLiteral("Settings..."));
    m_settings->setFont(caption);
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    connect(m_settings, &QPushButton::clicked, this, [this] { m_picker.route = PickerPanelRoute::settings; });
    m_quit = new PlainButton(QStringLiteral("Quit"));
    m_quit->setFont(caption);
    row->addWidget(m_quit, 0, Qt::AlignVCenter);
    connect(m_quit, &QPushButton::clicked, this, [this] { m_picker.quit(); });
    return bottom;
}

void LibraryBrowserView::cancel() {
    if (m_picker.libraryFillPrompt()) m_picker.dismissLibraryFill();
    else m_back->click();
}

void LibraryBrowserView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Renders are skipped while another route shows; this one catches up.
    m_observer.renderNow();
}

void LibraryBrowserView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

void LibraryBrowserView::render() {
    // Every announcement of the hub (a keystroke in the picker's search too) asks for a render:
    // the library's lists are walked only while the route shows.
    if (!isVisible()) return;
    m_sync->setTextIfChanged(m_appState.libraryStore().currentSyncState().title());
    ViewObserver::setEnabled(m_new, m_appState.authService().signedInUser()().has_value());
    renderCategoryShare();

    // Fill & Copy of a prompt that is gone (a refresh removed it, or the user signed out) closes:
    // its Copy would act on an item that no longer exists.
    if (const auto& filling = m_picker.libraryFillPrompt(); filling && !m_picker.libraryPrompt(filling->id)) {
        m_picker.dismissLibraryFill();
        return; // the dismissal asks for the next render
    }

    const QList<PickerResult> results = m_picker.libraryResults();
    const bool browsing = m_picker.signedIn();
    QWidget* body = browsing ? m_browser : static_cast<QWidget*>(m_signIn);
    if (m_body->currentWidget() != body) m_body->setCurrentWidget(body);
    if (browsing) {
        m_sidebar->render(m_appState.libraryStore().currentCategories(), m_picker.libraryCounts());
        m_pane->render(results);
    } else {
        // No stale row stays behind the sign-in piece.
        m_pane->render({});
    }
    m_count->setTextIfChanged(PickerViewState::itemCountText(results.size()));
    m_overlay->render();
    Q_EMIT rendered();
}

void LibraryBrowserView::renderCategoryShare() {
    const auto category = m_picker.libraryFilterCategory();
    const QString key = category ? ShareGate::key(*category) : QString();
    if (key == m_categoryShareKey) return;
    m_categoryShareKey = key;
    if (m_categoryShare) {
        m_categoryShare->hide();
        m_categoryShare->deleteLater();
        m_categoryShare = nullptr;
    }
    if (!category) return;
    const PromptCategory shared = *category;
    m_categoryShare = shareButton(m_appState.shareGate(), key, QStringLiteral("Share Category"),
                                  [this, shared] { m_picker.shareLibraryCategory(shared); });
    m_shareSlot->layout()->addWidget(m_categoryShare);
}
