/*
 * Builds the palette's widget tree once, in the constructor, and from then on fills it from state:
 * render() copies what PaletteViewState and the hub hold into the widgets. Input travels the other
 * way: typed text goes into the hub's query, clicks and menu choices go to PaletteViewState, and
 * the observer answers a change with a new render(). The make functions have to run before the
 * first render(), which uses the widgets they store in the members. Keyboard focus of the search
 * field and the share banner, which floats outside the layout, are kept in step through an event
 * filter.
 */
#include "UI/Palette/PromptPaletteView.h"

#include "State/AppState.h"
#include "UI/Common/CapsuleBadge.h"
#include "UI/Common/DefaultActionKeys.h"
#include "UI/Common/DividerLine.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ShareConfirmationBannerView.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/EditorField.h"
#include "UI/Palette/KeyedRowList.h"
#include "UI/Palette/PaletteViewState.h"
#include "UI/Palette/PromptRowView.h"
#include "UI/Palette/SelectableRow.h"
#include "UI/Palette/SelectableTextView.h"
#include "UI/Palette/VariableFillView.h"
#include "Utilities/PromptTemplateParser.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>

namespace {
// The three panes: minimum, ideal and maximum widths (none: unlimited).
struct PaneWidths {
    int minimum;
    int ideal;
    int maximum;
};
// Minimum and maximum bound what dragging a splitter handle can do; the ideal is a starting size
// and binds nothing afterwards.
constexpr PaneWidths sidebarWidths{180, 200, 220};
constexpr PaneWidths listWidths{340, 420, QWIDGETSIZE_MAX};
constexpr PaneWidths previewWidths{280, 320, 340};
constexpr int bannerFadeMs = 220;
// The sidebar's own tint over the palette's material.
constexpr qreal sidebarOpacity = 0.6;

// The values double as page indexes of m_middle, so their order has to match the order in which
// the constructor adds the pages.
enum class Page { content, variableForm };

// One entry of the prompt list: a section's heading or a prompt.
struct ListEntry {
    // Decides which other fields count: a heading uses the title alone, a prompt's row uses the
    // prompt and the category name.
    bool heading = false;
    QString title;
    PromptItem prompt;
    std::optional<QString> categoryName;
};

// A sidebar row: its name, one line.
class SidebarRow final : public SelectableRow {
public:
    // The label starts empty; renderSidebar() writes the name, so a renamed category needs no new
    // row.
    SidebarRow() {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 6, 10, 6);
        label = new ThemedLabel(QString(), Theme::TextStyle::body, {Theme::Role::primary});
        label->setSingleLine();
        layout->addWidget(label);
    }
    ThemedLabel* label = nullptr;
};

// Makes an empty heading; the update callback in renderList() sets its text.
ThemedLabel* sectionHeading() {
    auto* label = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary}, QFont::DemiBold);
    label->setContentsMargins(8, 10, 8, 4);
    return label;
}

void setPaneWidths(QWidget* pane, PaneWidths widths) {
    pane->setMinimumWidth(widths.minimum);
    pane->setMaximumWidth(widths.maximum);
}
} // namespace

// The observer is the last member declared, so it is built after m_state and is the first to be
// destroyed, before the child widgets that render() would touch. m_state is a QObject child of the
// view and goes with it.
PromptPaletteView::PromptPaletteView(AppState& appState, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_state(new PaletteViewState(appState, this)),
      m_observer(this, [this] { render(); }) {
    setFixedSize(width, height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new DividerLine());
    // Pages are added in the order of the Page enum, because renderMiddle() selects them by
    // number.
    m_middle = new QStackedWidget();
    m_middle->addWidget(makeContent()); // Page::content
    // A lasting, empty page: the variable form comes and goes inside it, so the index of the page
    // holds whether or not a form exists.
    m_fillHost = new QWidget();
    auto* fillLayout = new QVBoxLayout(m_fillHost);
    fillLayout->setContentsMargins(0, 0, 0, 0);
    m_middle->addWidget(m_fillHost); // Page::variableForm
    column->addWidget(m_middle, 1);
    column->addWidget(new DividerLine());
    column->addWidget(makeFooter());

    // Guarded, so a notification that arrives after the view is gone does nothing.
    QPointer<PromptPaletteView> self(this);
    m_subscriptions.push_back(m_state->searchFocused.subscribe([self](const bool& focused) {
        // Acts on true alone: a false value doesn't take the focus away. The hasFocus() test skips
        // a request that the field has already met.
        if (self && focused && !self->m_search->hasFocus()) self->m_search->setFocus(Qt::OtherFocusReason);
    }));
    m_observer.observeHub(appState);
    m_observer.observe(m_state);
    // The first fill, made here so that the widgets carry their texts and states before the view
    // is shown.
    m_observer.renderNow();
}

PromptPaletteView::~PromptPaletteView() = default;

QWidget* PromptPaletteView::makeHeader() {
    auto* header = new QWidget();
    QVBoxLayout* rows = makeStack(12, header, 20);

    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    QVBoxLayout* titles = makeStack(4);
    titles->addWidget(new ThemedLabel(QStringLiteral("Prompt Picker"), Theme::TextStyle::title3, {Theme::Role::primary}, QFont::DemiBold));
    m_focusedApp = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_focusedApp->setSingleLine();
    titles->addWidget(m_focusedApp);
    top->addLayout(titles, 1);
    m_permissions = new QWidget();
    auto* warning = new QHBoxLayout(m_permissions);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(5);
    warning->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle"), 12, {Theme::Role::orange}));
    warning->addWidget(new ThemedLabel(QStringLiteral("Permissions needed"), Theme::TextStyle::caption, {Theme::Role::orange}));
    top->addWidget(m_permissions, 0, Qt::AlignVCenter);
    rows->addLayout(top);

    m_search = new QLineEdit();
    m_search->setPlaceholderText(QStringLiteral("Search prompts..."));
    m_search->setAccessibleName(QStringLiteral("Search prompts"));
    m_search->setClearButtonEnabled(false);
    // Lets eventFilter() report to the state when the field gains or loses the focus.
    m_search->installEventFilter(this);
    rows->addWidget(m_search);
    // textEdited fires for the user's edits and not for setText(), so the text that render() puts
    // into the field isn't sent back as a new query.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_appState.query = text; });

    m_statusRow = new QWidget();
    auto* status = new QVBoxLayout(m_statusRow);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(0);
    // Holds the banner's place; the banner itself is laid over it with room for its shadow.
    m_bannerSlot = new QWidget();
    // The banner is not in this layout, so it has to be told when its slot moves or changes size;
    // eventFilter() does that.
    m_bannerSlot->installEventFilter(this);
    status->addWidget(m_bannerSlot);
    m_statusText = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_statusText->setMaximumLines(2);
    status->addWidget(m_statusText);
    rows->addWidget(m_statusRow);
    return header;
}

QWidget* PromptPaletteView::makeContent() {
    m_split = new QSplitter(Qt::Horizontal);
    // Without this a pane could be dragged shut, past its minimum width.
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);

    m_sidebar = new KeyedRowList();
    m_sidebar->setAccessibleName(QStringLiteral("Categories"));
    m_sidebar->setBackgroundTint(Theme::Tint{Theme::Role::window, sidebarOpacity});
    setPaneWidths(m_sidebar, sidebarWidths);
    m_split->addWidget(m_sidebar);

    m_list = new KeyedRowList();
    m_list->setAccessibleName(QStringLiteral("Prompts"));
    setPaneWidths(m_list, listWidths);
    // The state picks the new selection; the list is then searched for a row showing that prompt
    // so it can be scrolled into view. Headings fail the cast and are passed over. A prompt listed
    // in two sections has two rows, and the first one is revealed.
    m_list->onMove = [this](int delta) {
        m_state->moveSelection(delta);
        if (const auto& id = m_appState.selectedPromptID()) {
            for (const QString& key : m_list->keys())
                if (auto* row = qobject_cast<PromptRowView*>(m_list->row(key)); row && row->prompt().id == *id) {
                    m_list->reveal(key);
                    break;
                }
        }
    };
    m_split->addWidget(m_list);

    QWidget* preview = makePreview();
    setPaneWidths(preview, previewWidths);
    m_split->addWidget(preview);
    // Spare width goes to the prompt list; the sidebar and the preview keep theirs.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setStretchFactor(2, 0);
    // The list starts with what the side panes leave: 980 - 200 - 320 = 460, so the three sizes
    // add up to the view's width.
    m_split->setSizes({sidebarWidths.ideal, width - sidebarWidths.ideal - previewWidths.ideal, previewWidths.ideal});
    return m_split;
}

QWidget* PromptPaletteView::makePreview() {
    // Page 0 shows a prompt and page 1 the placeholder; renderPreview() relies on that order.
    m_previewPages = new QStackedWidget();

    auto* shown = new QWidget();
    QVBoxLayout* column = makeStack(16, shown, 20);
    QVBoxLayout* heading = makeStack(8);
    m_previewTitle = new ThemedLabel(QString(), Theme::TextStyle::headline, {Theme::Role::primary});
    m_previewTitle->setMaximumLines(3);
    heading->addWidget(m_previewTitle);
    m_previewCategory = new CapsuleBadge(QString(), Theme::Role::secondary, nullptr, 0.12);
    heading->addWidget(m_previewCategory, 0, Qt::AlignLeft);
    m_previewVariables = new QWidget();
    auto* variables = new QHBoxLayout(m_previewVariables);
    variables->setContentsMargins(0, 0, 0, 0);
    variables->setSpacing(5);
    variables->addWidget(new SymbolView(QStringLiteral("slider.horizontal.3"), 11, {Theme::Role::secondary}));
    variables->addWidget(new ThemedLabel(QStringLiteral("Contains variables"), Theme::TextStyle::caption, {Theme::Role::secondary}));
    variables->addStretch(1);
    heading->addWidget(m_previewVariables);
    column->addLayout(heading);
    m_previewText = new SelectableTextView(Theme::font(Theme::TextStyle::body, -1, Theme::Design::monospaced));
    m_previewText->setAccessibleName(QStringLiteral("Prompt text"));
    column->addWidget(m_previewText, 1);
    m_previewPages->addWidget(shown);

    auto* empty = new QWidget();
    QVBoxLayout* emptyColumn = makeStack(0, empty, 20);
    emptyColumn->addStretch(1);
    m_previewPlaceholder = new ThemedLabel(QStringLiteral("Choose a prompt to preview it."), Theme::TextStyle::body,
                                           {Theme::Role::secondary});
    emptyColumn->addWidget(m_previewPlaceholder);
    emptyColumn->addStretch(1);
    m_previewPages->addWidget(empty);
    return m_previewPages;
}

QWidget* PromptPaletteView::makeFooter() {
    auto* footer = new QWidget();
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 16, 16, 16);
    m_browse = new QPushButton(QStringLiteral("Browse Library"));
    row->addWidget(m_browse);
    row->addStretch(1);
    m_copy = new QPushButton(QStringLiteral("Copy"));
    row->addWidget(m_copy);
    m_share = new QPushButton(QStringLiteral("Share"));
    row->addWidget(m_share);
    m_insert = new ProminentButton(QStringLiteral("Insert"));
    row->addWidget(m_insert);
    m_close = new QPushButton(QStringLiteral("Close"));
    row->addWidget(m_close);

    // The state acts first and the host hears of it afterwards, so the window is not closed before
    // the library has been asked for. Close keeps the same order.
    connect(m_browse, &QPushButton::clicked, this, [this] {
        m_state->browseLibrary();
        dismissed();
    });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_state->copySelected(); });
    connect(m_share, &QPushButton::clicked, this, [this] { m_state->shareSelected(); });
    connect(m_insert, &QPushButton::clicked, this, [this] { m_state->insertSelected(); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_state->close();
        dismissed();
    });
    // The default action (Return) and the cancel action (Escape), wherever the focus is in the
    // palette; while the variable form shows, Return is its Continue.
    m_insertKeys = bindDefaultAction(
        this, [this] { if (m_insert->isEnabled()) m_insert->click(); }, Qt::WidgetWithChildrenShortcut);
    // Escape clicks the Close button and so takes the same path as the mouse. Unlike the Return
    // keys, render() leaves it enabled while the variable form shows.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_close, &QPushButton::click);
    return footer;
}

// The caller opens the menu with popup(), which returns at once, so the menu has to delete itself
// on closing. The actions hold their own copy of the prompt: a library change while the menu is
// open doesn't alter what they act on.
QMenu* PromptPaletteView::makePromptMenu(const PromptItem& prompt) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PaletteViewState> state(m_state);
    menu->addAction(QStringLiteral("Insert"), this, [state, prompt] { if (state) state->insert(prompt); });
    menu->addAction(QStringLiteral("Copy"), this, [state, prompt] { if (state) state->copy(prompt); });
    menu->addAction(QStringLiteral("Share"), this, [state, prompt] { if (state) state->sharePrompt(prompt); });
    return menu;
}

QMenu* PromptPaletteView::makeCategoryMenu(const PromptCategory& category) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<PaletteViewState> state(m_state);
    // Shares the category as it was when the menu opened, from a copy held by the action.
    menu->addAction(QStringLiteral("Share Category"), this, [state, category] { if (state) state->shareCategory(category); });
    return menu;
}

// Reads the rows themselves, not the state, so it reports what the list really shows. A prompt
// with rows in two sections appears twice.
QStringList PromptPaletteView::listOutline() const {
    QStringList outline;
    for (const QString& key : m_list->keys()) {
        QWidget* row = m_list->row(key);
        if (auto* prompt = qobject_cast<PromptRowView*>(row)) outline.append(prompt->prompt().id);
        else if (auto* heading = qobject_cast<ThemedLabel*>(row)) outline.append(QStringLiteral("#") + heading->fullText());
    }
    return outline;
}

QWidget* PromptPaletteView::contentSplit() const { return m_split; }
QPushButton* PromptPaletteView::insertButton() const { return m_insert; }

void PromptPaletteView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeBanner();
    // The exchange returns the old value, so what follows runs at the first showing and is skipped
    // at later ones.
    if (std::exchange(m_appeared, true)) return;
    m_appState.ensurePromptSelection();
    QPointer<PaletteViewState> state(m_state);
    // Queued, so the focus is requested once this show event has been dealt with. Setting
    // searchFocused reaches the field through the subscription made in the constructor.
    QMetaObject::invokeMethod(this, [state] { if (state) state->searchFocused = true; }, Qt::QueuedConnection);
}

// Watches without consuming: the result is the base class's, so the field and the slot still get
// their events.
bool PromptPaletteView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        // Writing only on a difference ends the circle between field and state: setting
        // searchFocused focuses the field, the field's FocusIn comes here, finds the value already
        // true and stops.
        if (m_state->searchFocused() != focused) m_state->searchFocused = focused;
    }
    if (watched == m_bannerSlot && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) placeBanner();
    return QWidget::eventFilter(watched, event);
}

void PromptPaletteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::material(palette(), Theme::Material::regular, Theme::isTranslucent(this)));
}

void PromptPaletteView::dismissed() {
    // The host need not have set a callback.
    if (onDismissed) onDismissed();
}

// Refreshes the whole view on any observed change, without asking which value changed. It can
// therefore run at any time and as often as needed, and must not itself change the state it reads.
void PromptPaletteView::render() {
    ViewObserver::setVisible(m_permissions, m_state->permissionsNeeded());
    m_focusedApp->setTextIfChanged(m_state->focusedAppLine());
    ViewObserver::setText(m_search, m_appState.query());
    renderStatus();
    renderMiddle();
    // The content panes are left alone while the variable form covers them; the first render()
    // after the form has gone brings them up to date.
    if (!m_state->showsVariableForm()) {
        renderSidebar();
        renderList();
        renderPreview();
    }

    // Copy and Insert need a selected prompt; Share follows a condition of its own, and its title
    // comes from the state as well.
    const bool selected = m_state->hasSelection();
    ViewObserver::setEnabled(m_copy, selected);
    ViewObserver::setEnabled(m_insert, selected);
    ViewObserver::setEnabled(m_share, m_state->canShare());
    if (m_share->text() != m_state->shareTitle()) m_share->setText(m_state->shareTitle());
    // Frees Return for the form while it is up, and gives it back to Insert afterwards.
    for (QShortcut* key : m_insertKeys) key->setEnabled(!m_state->showsVariableForm());
}

// Fills two independent parts: the text line, from the state's status row, and the banner, from
// the hub's share confirmation.
void PromptPaletteView::renderStatus() {
    const PaletteViewState::StatusRow row = m_state->statusRow();
    ViewObserver::setVisible(m_statusRow, row.kind != PaletteViewState::StatusKind::none);
    ViewObserver::setVisible(m_statusText,
                             row.kind == PaletteViewState::StatusKind::result || row.kind == PaletteViewState::StatusKind::hint);
    if (row.kind == PaletteViewState::StatusKind::result || row.kind == PaletteViewState::StatusKind::hint) {
        m_statusText->setTint({row.isError ? Theme::Role::red : Theme::Role::secondary});
        m_statusText->setTextIfChanged(row.text);
    }

    // One banner per confirmation; a new one replaces it, its dismissal fades it out.
    const auto& confirmation = m_appState.shareConfirmation();
    // A null id stands for no confirmation, so a single comparison covers every case. From none to
    // A a banner enters, from A to A nothing happens, from A to B the old one leaves and a new one
    // enters, and from B to none the old one just leaves.
    const QUuid shownID = confirmation ? confirmation->id : QUuid();
    ViewObserver::setVisible(m_bannerSlot, confirmation.has_value());
    if (shownID == m_bannerID) return;
    if (m_banner) {
        // The old banner outlives m_banner for the length of its fade, held by this guarded
        // pointer and owned by the view.
        QPointer<ShareConfirmationBannerView> leaving(m_banner);
        // A hidden palette has nobody to see a fade, so the banner goes straight away.
        if (isVisible()) {
            auto* fade = new QGraphicsOpacityEffect(leaving);
            leaving->setGraphicsEffect(fade);
            auto* animation = new QPropertyAnimation(fade, "opacity", leaving);
            animation->setDuration(bannerFadeMs);
            animation->setStartValue(1.0);
            animation->setEndValue(0.0);
            connect(animation, &QAbstractAnimation::finished, leaving, [leaving] { if (leaving) leaving->deleteLater(); });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            leaving->deleteLater();
        }
    }
    // From here placeBanner() no longer moves the leaving banner. The id is stored even when it is
    // null, so that the next render() sees no change.
    m_banner = nullptr;
    m_bannerID = shownID;
    if (!confirmation) return;
    QPointer<AppState> state(&m_appState);
    // A copy, because the dismissal callback runs later, when the hub may hold another
    // confirmation or none.
    const ShareConfirmation shown = *confirmation;
    // A child of the view rather than of the slot, since a child of the slot would have its shadow
    // clipped at the slot's edges.
    m_banner = new ShareConfirmationBannerView(
        shown, [state, shown] { if (state) state->dismissShareConfirmation(shown); }, m_appState.sleeper(), this);
    // The size hint includes the shadow margin on both sides, and the slot reserves the banner
    // without it. With a hint of 60 and a margin of 10 the slot gets 40. The lower bound keeps the
    // height from going negative.
    m_bannerSlot->setFixedHeight(std::max(0, m_banner->sizeHint().height() - 2 * ShareConfirmationBannerView::shadowMargin));
    placeBanner();
    m_banner->show();
    // Above the header's widgets and above an earlier banner that is still fading.
    m_banner->raise();
    if (isVisible()) {
        auto* fade = new QGraphicsOpacityEffect(m_banner);
        m_banner->setGraphicsEffect(fade);
        auto* animation = new QPropertyAnimation(fade, "opacity", m_banner);
        animation->setDuration(bannerFadeMs);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        QPointer<ShareConfirmationBannerView> entering(m_banner);
        // Once the banner is opaque the effect has no more use; removing it lets the banner paint
        // directly again instead of through an offscreen image.
        connect(animation, &QAbstractAnimation::finished, m_banner, [entering] { if (entering) entering->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Covers the slot plus the shadow margin on each side, in the view's coordinates because the view
// is the banner's parent. With a margin of 10, a slot at (20, 90) of 940 by 40 gives a banner at
// (10, 80) of 960 by 60.
void PromptPaletteView::placeBanner() {
    if (!m_banner) return;
    const int margin = ShareConfirmationBannerView::shadowMargin;
    const QPoint slot = m_bannerSlot->mapTo(this, QPoint(0, 0));
    m_banner->setGeometry(slot.x() - margin, slot.y() - margin, m_bannerSlot->width() + 2 * margin,
                          m_bannerSlot->height() + 2 * margin);
}

// Brings the form into line with the waiting prompt: made when there is none yet, given the new
// prompt when it differs, dropped when nothing waits. An unchanged prompt leaves the form
// untouched, so a render() for some other reason doesn't disturb it.
void PromptPaletteView::renderMiddle() {
    const auto& waiting = m_appState.activeVariablePrompt();
    if (waiting) {
        if (!m_fill) {
            m_fill = new VariableFillView(*m_state, *waiting);
            m_fillHost->layout()->addWidget(m_fill);
        } else if (!(m_fill->prompt() == *waiting)) {
            m_fill->setPrompt(*waiting);
        }
    } else if (m_fill) {
        // A field of the form may be in its own signal: let it return first.
        m_fill->hide();
        // Hidden at once, deleted when control is back in the event loop. Clearing m_fill means
        // that a prompt waiting in the meantime gets a form of its own.
        m_fill->deleteLater();
        m_fill = nullptr;
    }
    const int page = int(waiting ? Page::variableForm : Page::content);
    // The focus moves only together with a page change; otherwise each render() would pull it away
    // from the field in use.
    if (m_middle->currentIndex() != page) {
        const bool formHadFocus = m_fillHost->isAncestorOf(focusWidget());
        m_middle->setCurrentIndex(page);
        if (waiting && m_fill) m_fill->setFocus(Qt::OtherFocusReason);
        else if (formHadFocus) m_search->setFocus(Qt::OtherFocusReason);
    }
}

void PromptPaletteView::renderSidebar() {
    const QList<PromptCategory> categories = m_appState.libraryStore().currentCategories();
    // Category keys carry a prefix, so a category whose id is "all" becomes "category:all" and
    // can't be taken for the All Prompts row.
    QStringList keys{QStringLiteral("all")};
    QHash<QString, PromptCategory> byKey;
    for (const PromptCategory& c : categories) {
        QString key = QStringLiteral("category:") + c.id;
        if (byKey.contains(key)) continue; // a repeated id lists once
        byKey.insert(key, c);
        keys.append(key);
    }
    const auto& chosen = m_appState.selectedCategoryID();
    // The first callback makes the row for a key and wires its signals, the second writes the name
    // and the selection into it.
    m_sidebar->setRows(
        keys,
        [this, byKey](const QString& key) -> QWidget* {
            auto* row = new SidebarRow();
            if (key == QLatin1String("all")) {
                connect(row, &SelectableRow::clicked, this, [this] { m_state->selectCategory(std::nullopt); });
            } else {
                // The slots keep the id and not the category, which may be renamed or removed
                // while the row exists.
                const QString id = byKey.value(key).id;
                connect(row, &SelectableRow::clicked, this, [this, id] { m_state->selectCategory(id); });
                connect(row, &SelectableRow::contextMenuRequested, this, [this, id](QPoint at) {
                    // Looks the category up afresh, so the menu gets its current data; if it no
                    // longer exists, no menu opens.
                    for (const PromptCategory& c : m_appState.libraryStore().currentCategories())
                        if (c.id == id) {
                            makeCategoryMenu(c)->popup(at);
                            return;
                        }
                });
            }
            return row;
        },
        [byKey, chosen](QWidget* widget, const QString& key) {
            // SidebarRow has no meta-object of its own for qobject_cast; the cast holds because
            // the callback above makes nothing else for this list.
            auto* row = static_cast<SidebarRow*>(widget);
            if (key == QLatin1String("all")) {
                row->label->setTextIfChanged(QStringLiteral("All Prompts"));
                // No chosen category means that all prompts are listed.
                row->setSelected(!chosen.has_value());
                return;
            }
            const PromptCategory c = byKey.value(key);
            row->label->setTextIfChanged(c.name);
            row->setSelected(chosen == c.id);
        });
}

void PromptPaletteView::renderList() {
    QStringList keys;
    QHash<QString, ListEntry> entries;
    const auto categories = m_appState.categoriesByID();
    for (const PaletteViewState::Section& section : m_state->sections()) {
        // Headings have the prefix "section:", prompts start with their section's id and a slash;
        // the update callback tells them apart by the entry, not by the key.
        const QString headingKey = QStringLiteral("section:") + section.id;
        keys.append(headingKey);
        entries.insert(headingKey, ListEntry{true, section.title, {}, std::nullopt});
        for (const PromptItem& p : section.prompts) {
            // The section's id keeps apart the rows of a prompt listed in two sections. Within a
            // section "recent", three prompts with the id "p1" get "recent/p1", "recent/p1#2" and
            // "recent/p1#3".
            QString key = section.id + QLatin1Char('/') + p.id;
            // A repeated id still gets a row of its own.
            for (int n = 2; entries.contains(key); ++n) key = section.id + QLatin1Char('/') + p.id + QLatin1Char('#') + QString::number(n);
            // A prompt whose category isn't known is listed without a category name.
            const auto category = categories.constFind(p.categoryID);
            entries.insert(key, ListEntry{false, QString(), p,
                                          category == categories.cend() ? std::nullopt : std::optional<QString>(category->name)});
            keys.append(key);
        }
    }
    const auto& selectedID = m_appState.selectedPromptID();
    // Both callbacks refer to the local entries and may run only during this call. The slots
    // connected inside live as long as the row, so they capture the row and not the entry.
    m_list->setRows(
        keys,
        [this, &entries](const QString& key) -> QWidget* {
            const ListEntry& entry = entries[key];
            if (entry.heading) return sectionHeading();
            auto* row = new PromptRowView(entry.prompt, entry.categoryName);
            // Asks the row for its prompt at the time of the click, since setPrompt() may have
            // given it another one since it was made.
            connect(row, &SelectableRow::clicked, this, [this, row] {
                m_state->selectPrompt(row->prompt().id);
                // A click takes the keyboard focus from the search field to the list.
                m_list->setFocus(Qt::MouseFocusReason);
            });
            connect(row, &SelectableRow::contextMenuRequested, this, [this, row](QPoint at) { makePromptMenu(row->prompt())->popup(at); });
            return row;
        },
        [&entries, &selectedID](QWidget* widget, const QString& key) {
            const ListEntry& entry = entries[key];
            if (entry.heading) {
                static_cast<ThemedLabel*>(widget)->setTextIfChanged(entry.title);
                return;
            }
            auto* row = static_cast<PromptRowView*>(widget);
            // Both parts are compared, because renaming a category changes the row while its
            // prompt stays the same.
            if (row->prompt() != entry.prompt || row->categoryName() != entry.categoryName)
                row->setPrompt(entry.prompt, entry.categoryName);
            // Compared by prompt id, so a prompt listed in two sections is highlighted in both.
            row->setSelected(selectedID == entry.prompt.id);
        });
}

void PromptPaletteView::renderPreview() {
    const auto selected = m_appState.selectedPrompt();
    m_previewPages->setCurrentIndex(selected ? 0 : 1);
    // The other page keeps its old texts; they are out of sight and are rewritten before it shows
    // again.
    if (!selected) return;
    m_previewTitle->setTextIfChanged(selected->title);
    const auto categories = m_appState.categoriesByID();
    const auto category = categories.constFind(selected->categoryID);
    // The badge is hidden when the prompt's category isn't known, so an earlier prompt's category
    // name doesn't stay on show.
    ViewObserver::setVisible(m_previewCategory, category != categories.cend());
    if (category != categories.cend()) m_previewCategory->setTextIfChanged(category->name);
    // The note appears when the parser finds at least one variable in the text.
    ViewObserver::setVisible(m_previewVariables, !PromptTemplateParser::variables(selected->text).isEmpty());
    m_previewText->setTextIfChanged(selected->text);
}
