/*
 * Builds a scrolling page of seven titled cards once and from then on only refreshes the widgets
 * that can change. Clicks go to SettingsViewState or straight to AppState, and what they change
 * comes back through one observer, which watches the hub, the state object and the update service
 * and calls render(). The section builders must all have run before the first render, since it
 * uses the member widgets they fill without checking them. Showing the page also corrects the
 * launch-at-login preference, and hiding it resets the state object.
 */
#include "UI/Settings/SettingsView.h"

#include "State/AppState.h"
#include "UI/Common/CapsuleBadge.h"
#include "UI/Common/CardFrame.h"
#include "UI/Common/DividerLine.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ThinScrollBar.h"
#include "UI/Common/ToggleSwitch.h"
#include "UI/Common/WindowAccessor.h"
#include "UI/Settings/InsertionMethodRow.h"
#include "UI/Settings/SettingsViewState.h"
#include "UI/Settings/ShortcutRecorderView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using Tone = SettingsViewState::Tone;

// The switch has no default, so a compiler can warn when a Tone is added without a colour here.
// The return after it covers a value outside the enumeration.
Theme::Role role(Tone tone) {
    switch (tone) {
    case Tone::secondary: return Theme::Role::secondary;
    case Tone::red: return Theme::Role::red;
    case Tone::orange: return Theme::Role::orange;
    }
    return Theme::Role::secondary;
}

ThemedLabel* rowTitle(const QString& text) {
    return new ThemedLabel(text, Theme::TextStyle::body, {Theme::Role::primary}, QFont::DemiBold);
}

// Wrapping is on by default; the default shortcut's caption turns it off to stay on one line.
ThemedLabel* rowDetail(const QString& text, bool wraps = true) {
    auto* label = new ThemedLabel(text, Theme::TextStyle::caption, {Theme::Role::secondary});
    label->setWordWrap(wraps);
    return label;
}

// A caption line under a row, growing to as many lines as its text needs.
ThemedLabel* statusMessage(Tone tone = Tone::secondary) {
    auto* label = new ThemedLabel(QString(), Theme::TextStyle::caption, {role(tone)});
    label->setWordWrap(true);
    label->setContentsMargins(0, 8, 0, 0);
    // Hidden explicitly before it has a parent, so that showing the page does not bring up an
    // empty line. It appears when showMessage() is given a message.
    label->hide();
    return label;
}

// Without a message the label is only hidden and keeps its old text and colour unseen. With one,
// both are set again, so the same label can carry a red message after a secondary one.
void showMessage(ThemedLabel* label, const std::optional<SettingsViewState::Message>& message) {
    ViewObserver::setVisible(label, message.has_value());
    if (!message) return;
    label->setTextIfChanged(message->text);
    label->setTint({role(message->tone)});
}

// The line is wrapped in a holder because the columns it goes into have no spacing of their own;
// the holder's margins give 12 above and below.
QWidget* divider() {
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->addWidget(new DividerLine(0.0));
    return holder;
}

QPushButton* pushButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setFont(Theme::font(Theme::TextStyle::body));
    // Fixed in both directions, so the button stays at the size its title needs and the texts
    // beside it take the spare width.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Title over detail, a gap of at least 18, then the control.
QWidget* settingRow(ThemedLabel* title, ThemedLabel* detail, QWidget* control, int textSpacing = 4) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(textSpacing);
    texts->addWidget(title);
    texts->addWidget(detail);
    // The title and detail are created without a parent. They get one here, when their layout
    // joins the row's, and the stretch of 1 gives them all the width the control does not use.
    layout->addLayout(texts, 1);
    layout->addSpacing(18);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

void setButtonTitle(QPushButton* button, const QString& title) {
    if (button->text() != title) button->setText(title);
}

// The scrolled column of cards. The scroll area sizes it by a height for a width a little off the
// one it then gives (room for its scroll bar), so cards whose text wraps there were squeezed:
// the column asks for the height its own width needs.
class CardColumn final : public QWidget {
protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Setting a minimum height can cause another resize, and the comparison ends that. If the
        // width needs 900 and the minimum was 880, it becomes 900; the next pass at the same width
        // finds 900 again and does nothing. Zero, for a column without a layout, leaves the
        // minimum alone.
        const int needed = layout() ? layout()->totalHeightForWidth(width()) : 0;
        if (needed > 0 && minimumHeight() != needed) setMinimumHeight(needed);
    }
};

// A clickable row of children that take no clicks themselves (the Diagnostics disclosure).
class DisclosureHeader final : public QAbstractButton {
public:
    DisclosureHeader() {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Both hints use layout() without a check, so a layout has to be installed before the header
    // is measured. makeAdvancedSection() does that right after creating it.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // The header has no frame or background of its own: its children draw themselves, and only the
    // keyboard focus adds an outline.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter painter(this);
        Theme::strokeOutline(painter, QRectF(rect()), 6, Theme::color(palette(), Theme::Role::accent, 0.6), 1.5);
    }
};
} // namespace

// The state object is made in the initializer list because the section builders below already read
// from it, for example the diagnostic rows.
SettingsView::SettingsView(AppState& appState, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_state(new SettingsViewState(appState, this)),
      m_observer(this, [this] { render(); }) {
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    m_accessor = new WindowAccessor([this](QWindow* window) {
        // render() ends by asking the accessor to report. Writing the same window again each time
        // could announce a change of the observed state and so cause another render, hence the
        // comparison.
        if (m_state->window().data() != window) m_state->window = QPointer<QWindow>(window);
    }, this);

    m_scroll = new QScrollArea();
    ThinScrollBar::install(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the width of the viewport. With the horizontal bar off, long texts have
    // to wrap instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new CardColumn();
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(22, 22, 22, 22);
    cards->setSpacing(18);
    // Titles and builders are matched by position only. The list needs at least seven entries, and
    // a card that moves has to take its title's index with it.
    const QStringList& titles = SettingsViewState::sectionTitles();
    cards->addWidget(settingsSection(titles[0], makeAccountSection()));
    cards->addWidget(settingsSection(titles[1], makeGeneralSection()));
    cards->addWidget(settingsSection(titles[2], makeShortcutSection()));
    cards->addWidget(settingsSection(titles[3], makeInsertionSection()));
    cards->addWidget(settingsSection(titles[4], makeSystemAccessSection()));
    cards->addWidget(settingsSection(titles[5], makeUpdatesSection()));
    cards->addWidget(settingsSection(titles[6], makeAdvancedSection()));
    // Takes the height left over in a tall window, so that the cards keep their natural height and
    // stay at the top.
    cards->addStretch(1);
    // The column already has its layout here, as QScrollArea requires of a widget it is given.
    m_scroll->setWidget(content);
    // The panel's or the window's own background shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns automatic background filling on for the widget it
    // receives.
    content->setAutoFillBackground(false);
    frame->addWidget(m_scroll);

    // Observing starts when every widget exists. The update service is watched on its own because
    // the status line and the download button depend on it.
    m_observer.observeHub(appState);
    m_observer.observe(m_state);
    m_observer.observe(&appState.updateService());
    m_observer.renderNow();
}

SettingsView::~SettingsView() = default;

// Puts a heading in capitals over a card and the content inside it. The content brings no margins
// of its own, so the card's 14 on each side is the whole inset. Headings are collected in the
// order of the calls, which is the order on the page.
QWidget* SettingsView::settingsSection(const QString& title, QWidget* content) {
    auto* section = new QWidget();
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new ThemedLabel(title.toUpper(), Theme::TextStyle::caption, {Theme::Role::secondary}, QFont::DemiBold);
    heading->setContentsMargins(4, 0, 4, 0);
    m_sectionTitles.append(heading);
    column->addWidget(heading);

    CardFrame::Style style;
    style.radius = 12;
    style.fill = {Theme::Role::controlBackground, 0.62};
    style.stroke = {Theme::Role::primary, 0.07};
    auto* card = new CardFrame(style);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(14, 14, 14, 14);
    inside->setSpacing(0);
    inside->addWidget(content);
    column->addWidget(card);
    return section;
}

// Title, detail and button start empty, since they depend on the account; render() fills them. The
// button has one connection for every state, and accountAction() is left to decide what a click
// means.
QWidget* SettingsView::makeAccountSection() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_accountTitle = rowTitle(QString());
    m_accountDetail = rowDetail(QString());
    m_accountButton = pushButton(QString());
    column->addWidget(settingRow(m_accountTitle, m_accountDetail, m_accountButton));
    connect(m_accountButton, &QPushButton::clicked, this, [this] { m_state->accountAction(); });
    m_accountError = statusMessage(Tone::red);
    column->addWidget(m_accountError);
    return content;
}

QWidget* SettingsView::makeGeneralSection() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_launchAtLogin = new ToggleSwitch(QStringLiteral("Open at login"));
    column->addWidget(settingRow(rowTitle(QStringLiteral("Open at login")),
                                 rowDetail(QStringLiteral("Start Kestavine automatically after you log in.")),
                                 m_launchAtLogin));
    // Connected to clicked(), which setting the switch from code does not emit. So only the user's
    // own action writes the preference, and a render that sets the switch does not feed back into
    // it.
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, [this](bool checked) {
        m_state->setLaunchAtLogin(checked);
        // The switch shows the preference again, whatever happened.
        m_observer.scheduleRender();
    });
    m_launchAtLoginMessage = statusMessage(Tone::red);
    column->addWidget(m_launchAtLoginMessage);

    column->addWidget(divider());

    m_trayIcon = new ToggleSwitch(QStringLiteral("Tray icon"));
    column->addWidget(settingRow(rowTitle(QStringLiteral("Tray icon")),
                                 rowDetail(QStringLiteral("Keep Kestavine visible in the system tray.")), m_trayIcon));
    connect(m_trayIcon, &QAbstractButton::clicked, this, [this](bool checked) {
        m_state->setShowMenuBarIcon(checked);
        // As with the switch above, the click has already flipped it, and the render puts it back
        // to what the preference says.
        m_observer.scheduleRender();
    });
    return content;
}

QWidget* SettingsView::makeShortcutSection() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The callbacks handed to the recorder may still run while this view and its children are
    // being destroyed. Guarded pointers turn null when their object goes, so a late call does
    // nothing.
    QPointer<SettingsViewState> state(m_state);
    QPointer<AppState> hub(&m_appState);
    m_recorder = new ShortcutRecorderView(
        m_appState.preferences().preferredShortcut(),
        [state](const KeyboardShortcut& shortcut) {
            if (state) state->recordShortcut(shortcut);
        },
        [hub](quint32 scanCode, quint32 keysym) -> std::optional<quint32> {
            // Without the hub there is no hotkey service to ask, so the key counts as having no
            // code.
            if (!hub) return std::nullopt;
            return hub->hotkeyService().keyCode(scanCode, keysym);
        });
    // Also while the recorder is being taken down: the hot key must be back afterwards.
    connect(&m_recorder->captureMonitor(), &ShortcutCaptureMonitor::listeningChanged, m_recorder, [hub](bool listening) {
        // Tied to the recorder as context object and to the hub by a guarded pointer, without
        // using this view, which may already be partly destroyed when listening stops.
        if (hub) hub->setRecordingShortcut(listening);
    });
    m_defaultShortcut = rowDetail(SettingsViewState::defaultShortcutCaption(), false);
    column->addWidget(settingRow(rowTitle(QStringLiteral("Global shortcut")), m_defaultShortcut, m_recorder));
    m_shortcutMessage = statusMessage(Tone::red);
    // Drops the top margin of 8 that statusMessage() sets, because this column already has a
    // spacing of 10.
    m_shortcutMessage->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_shortcutMessage);
    return content;
}

QWidget* SettingsView::makeInsertionSection() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(rowTitle(QStringLiteral("Preferred method")));
    texts->addWidget(rowDetail(QStringLiteral("Choose how Kestavine places text into the focused field.")));
    heading->addLayout(texts, 1);
    // Text is empty until render() writes the title of the preferred method into it.
    m_insertionChip = new CapsuleBadge(QString(), Theme::Role::blue, CapsuleBadge::chip);
    heading->addWidget(m_insertionChip, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    auto* rows = new QVBoxLayout();
    rows->setSpacing(8);
    // One row for each method, in the order of allInsertionMethods(). The raw value serves as
    // object name, so a row can be found by its method and not by its title.
    for (const InsertionMethod method : allInsertionMethods()) {
        const auto text = SettingsViewState::methodText(method);
        auto* row = new InsertionMethodRow(method, text.title, text.description);
        row->setObjectName(rawValue(method));
        // The method is captured by value, so each row keeps its own. The click does not select
        // the row: the choice goes to the state object, and render() marks the row that matches
        // the stored preference.
        connect(row, &QAbstractButton::clicked, this, [this, method] { m_state->chooseInsertionMethod(method); });
        m_methodRows.append(row);
        rows->addWidget(row);
    }
    column->addLayout(rows);
    return content;
}

// Creates the row and hands its chip and button back through the two pointer references. The
// callers pass members, which are therefore set by the time the button is connected on the next
// statement. Both widgets are without text until render() knows whether the permission is granted.
QWidget* SettingsView::permissionRow(const QString& title, const QString& detail, CapsuleBadge*& chip, QPushButton*& button) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(6);
    auto* name = new QHBoxLayout();
    name->setSpacing(8);
    name->addWidget(rowTitle(title));
    chip = new CapsuleBadge(QString(), Theme::Role::orange, CapsuleBadge::chip);
    name->addWidget(chip, 0, Qt::AlignVCenter);
    name->addStretch(1);
    texts->addLayout(name);
    texts->addWidget(rowDetail(detail));
    layout->addLayout(texts, 1);
    layout->addSpacing(18);
    button = pushButton(QString());
    layout->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

QWidget* SettingsView::makeSystemAccessSection() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(permissionRow(QStringLiteral("Accessibility"),
                                    QStringLiteral("Required to read the focused text field and insert directly."),
                                    m_accessibilityChip, m_accessibilityButton));
    // Permission requests go straight to AppState. The answer is not awaited here: chip and button
    // change when a later render reads the permissions again.
    connect(m_accessibilityButton, &QPushButton::clicked, this, [this] { m_appState.requestAccessibilityPermission(); });
    column->addWidget(divider());
    column->addWidget(permissionRow(QStringLiteral("Keyboard event posting"),
                                    QStringLiteral("Required for clipboard paste fallback."), m_postEventChip,
                                    m_postEventButton));
    connect(m_postEventButton, &QPushButton::clicked, this, [this] { m_appState.requestPostEventPermission(); });
    column->addWidget(divider());

    auto* status = new QHBoxLayout();
    status->addWidget(rowTitle(QStringLiteral("Permission status")));
    status->addStretch(1);
    m_recheck = pushButton(QStringLiteral("Re-check"));
    status->addWidget(m_recheck);
    // Asks for the permissions to be read again, for a grant made outside the app.
    connect(m_recheck, &QPushButton::clicked, this, [this] { m_appState.refreshPermissions(); });
    column->addLayout(status);
    return content;
}

QWidget* SettingsView::makeUpdatesSection() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_checkNow = pushButton(QStringLiteral("Check Now"));
    column->addWidget(settingRow(rowTitle(QStringLiteral("Automatic updates")),
                                 rowDetail(QStringLiteral("Kestavine checks for updates in the background.")), m_checkNow));
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_state->checkForUpdates(); });

    // What the updater itself has to say: its last outcome and, for a newer release, its page.
    auto* outcome = new QHBoxLayout();
    outcome->setSpacing(12);
    m_updateStatus = statusMessage();
    // The status takes the spare width and both parts align at the bottom, so the button stands
    // level with the last line of a wrapped text. While both are hidden the layout takes no room.
    outcome->addWidget(m_updateStatus, 1, Qt::AlignBottom);
    m_download = pushButton(QStringLiteral("Open Download Page"));
    m_download->hide();
    outcome->addWidget(m_download, 0, Qt::AlignBottom);
    connect(m_download, &QPushButton::clicked, this, [this] { m_state->openDownloadPage(); });
    column->addLayout(outcome);
    return content;
}

QWidget* SettingsView::makeAdvancedSection() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The whole header is the button that opens the panel, and not just the chevron, which makes a
    // larger target and gives keyboard users one stop.
    auto* header = new DisclosureHeader();
    header->setAccessibleName(QStringLiteral("Diagnostics"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    m_diagnosticsChevron = new SymbolView(QStringLiteral("chevron.right"), 11, {Theme::Role::secondary});
    headerRow->addWidget(m_diagnosticsChevron, 0, Qt::AlignVCenter);
    auto* label = rowTitle(QStringLiteral("Diagnostics"));
    headerRow->addWidget(label);
    headerRow->addStretch(1);
    m_diagnosticsState = new ThemedLabel(QStringLiteral("Show"), Theme::TextStyle::caption, {Theme::Role::secondary}, QFont::Medium);
    headerRow->addWidget(m_diagnosticsState, 0, Qt::AlignVCenter);
    // The children let mouse events through, so that a click anywhere on them reaches the header.
    for (QWidget* child : {static_cast<QWidget*>(m_diagnosticsChevron), static_cast<QWidget*>(label),
                           static_cast<QWidget*>(m_diagnosticsState)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_diagnosticsToggle = header;
    // Changes the state only. The chevron, the word beside it and the panel follow together in
    // render(), so they cannot disagree.
    connect(header, &QAbstractButton::clicked, this, [this] { m_state->diagnosticsExpanded = !m_state->diagnosticsExpanded(); });
    column->addWidget(header);

    m_diagnostics = new QWidget();
    auto* panel = new QVBoxLayout(m_diagnostics);
    panel->setContentsMargins(0, 12, 0, 0);
    panel->setSpacing(10);
    // Rows are laid out once. Names stay as they are, and values are kept in m_diagnosticValues by
    // position, so diagnosticRows() has to return the same rows in the same order on later calls.
    for (const auto& [name, value] : m_state->diagnosticRows()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(new ThemedLabel(name, Theme::TextStyle::caption, {Theme::Role::secondary}), 0, Qt::AlignTop);
        row->addStretch(1);
        auto* shown = new ThemedLabel(value, Theme::TextStyle::caption, {Theme::Role::primary});
        shown->setWordWrap(true);
        shown->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // Lets the user select a single value with the mouse; the button below copies the
        // diagnostics through the state object.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setCursor(Qt::IBeamCursor);
        m_diagnosticValues.append(shown);
        // The gap has a stretch of 1 and the value 3, so spare width goes mostly to the value,
        // which then wraps later.
        row->addWidget(shown, 3, Qt::AlignTop);
        panel->addLayout(row);
    }
    m_configurationIssue = statusMessage(Tone::orange);
    // The panel's spacing of 10 already separates the messages, so their own top margin is
    // removed, here and for the last result.
    m_configurationIssue->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(m_configurationIssue);
    m_lastResult = statusMessage();
    m_lastResult->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(m_lastResult);
    auto* copyRow = new QHBoxLayout();
    copyRow->setContentsMargins(0, 4, 0, 0);
    copyRow->addStretch(1);
    m_copyDiagnostics = pushButton(QStringLiteral("Copy Diagnostics"));
    copyRow->addWidget(m_copyDiagnostics);
    connect(m_copyDiagnostics, &QPushButton::clicked, this, [this] { m_state->copyDiagnostics(); });
    panel->addLayout(copyRow);
    // Starts closed, in keeping with the right-pointing chevron and the word Show that the header
    // was made with.
    m_diagnostics->hide();
    column->addWidget(m_diagnostics);
    return content;
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring a minimised window sends a spontaneous event, which is skipped. The correction
    // runs when the app itself shows the page, so the switch does not start from a preference that
    // no longer holds.
    if (!event->spontaneous()) m_appState.launchAtLoginService().correctPreference(m_appState.preferences());
}

// Minimising the window sends a spontaneous hide event, so it does not reset the state and the
// user finds the page as it was left.
void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Leaving the route or closing the window ends this view's life as the user sees it.
    if (!event->spontaneous()) m_state->reset();
}

// Nothing tells which of the observed objects changed, so each pass sets all the changeable parts
// again. Values come from the preferences and the state object and not from the widgets, which
// makes repeated calls harmless to what the user has chosen.
void SettingsView::render() {
    const SettingsViewState& s = *m_state;
    const PreferenceStore& preferences = m_appState.preferences();

    const auto account = s.accountRow();
    m_accountTitle->setTextIfChanged(account.title);
    m_accountDetail->setTextIfChanged(account.detail);
    setButtonTitle(m_accountButton, account.buttonTitle);
    ViewObserver::setEnabled(m_accountButton, account.buttonEnabled);
    const auto error = s.accountError();
    // The state gives plain optional text here, which is wrapped into a red message so that
    // showMessage() can treat it like the others; the two refusals below are handled the same way.
    showMessage(m_accountError, error ? std::optional(SettingsViewState::Message{*error, Tone::red}) : std::nullopt);

    // Set without acting as a click, so showing the preference does not write it back.
    m_launchAtLogin->setCheckedQuietly(preferences.launchAtLoginEnabled());
    const auto& loginRefusal = s.launchAtLoginRefusal();
    showMessage(m_launchAtLoginMessage,
                loginRefusal ? std::optional(SettingsViewState::Message{*loginRefusal, Tone::red}) : std::nullopt);
    m_trayIcon->setCheckedQuietly(preferences.showMenuBarIcon());

    // The field takes the stored shortcut, with any refusal in the line below it.
    m_recorder->setShortcut(preferences.preferredShortcut());
    const auto& shortcutRefusal = s.shortcutRefusal();
    showMessage(m_shortcutMessage,
                shortcutRefusal ? std::optional(SettingsViewState::Message{*shortcutRefusal, Tone::red}) : std::nullopt);

    const InsertionMethod method = preferences.preferredInsertionMethod();
    m_insertionChip->setTextIfChanged(SettingsViewState::methodText(method).title);
    // Every row is told, also those that lose the selection, so at most the rows of the preferred
    // method look selected.
    for (InsertionMethodRow* row : m_methodRows) row->setSelected(row->method() == method);

    // Shared by both permissions so that their wording and colours stay alike. The button stays
    // usable after a grant and only changes its title.
    const auto renderPermission = [](CapsuleBadge* chip, QPushButton* button, bool granted) {
        chip->setTextIfChanged(granted ? QStringLiteral("Granted") : QStringLiteral("Needed"));
        chip->setRole(granted ? Theme::Role::green : Theme::Role::orange);
        setButtonTitle(button, SettingsViewState::permissionButtonTitle(granted));
    };
    renderPermission(m_accessibilityChip, m_accessibilityButton, m_appState.permissions().accessibilityGranted());
    renderPermission(m_postEventChip, m_postEventButton, m_appState.permissions().postEventGranted());

    ViewObserver::setEnabled(m_checkNow, s.canCheckForUpdates());
    showMessage(m_updateStatus, s.updateStatus());
    ViewObserver::setVisible(m_download, s.offersDownload());

    const bool expanded = s.diagnosticsExpanded();
    m_diagnosticsState->setTextIfChanged(expanded ? QStringLiteral("Hide") : QStringLiteral("Show"));
    m_diagnosticsChevron->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    m_diagnosticsToggle->setAccessibleDescription(expanded ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
    ViewObserver::setVisible(m_diagnostics, expanded);
    // A closed panel is not refreshed, so its labels may hold old values. Opening it changes the
    // observed state, and the render that shows the panel also fills it.
    if (expanded) {
        const auto rows = s.diagnosticRows();
        // Bounded by both lists: with eight labels and nine rows the ninth is not shown, and with
        // seven rows the eighth label keeps its text.
        for (qsizetype i = 0; i < rows.size() && i < m_diagnosticValues.size(); ++i)
            m_diagnosticValues[i]->setTextIfChanged(rows[i].second);
        showMessage(m_configurationIssue, s.configurationIssueMessage());
        showMessage(m_lastResult, s.lastResultMessage());
    }
    // The view may have had no window when it was built, or may have moved to another since, so
    // each render has the accessor report again.
    m_accessor->report();
}
