/*
 * Shows the state of two permissions, each in a row with a symbol, a title and a button that asks
 * for it. The buttons only call the app state and do not touch the rows. The rows change in
 * render(), which m_observer runs when the app state announces a change, and which reads both
 * grants and the shortcut's label afresh.
 */
#include "UI/Picker/PermissionsStateView.h"

#include "State/AppState.h"
#include "UI/Common/CardFrame.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Picker/PickerStateFrame.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PermissionsStateView::PermissionsStateView(AppState& appState, PickerViewState&, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_observer(this, [this] { render(); }) {
    QVBoxLayout* column =
        PickerStateFrame::begin(this, QStringLiteral("hand.raised"), Theme::Role::orange, QStringLiteral("Permissions needed"));

    m_explanation = new ThemedLabel(QString(), Theme::TextStyle::body, {Theme::Role::secondary});
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);

    // The container and its layout come before the rows, because permissionRow() adds each card to
    // m_rows->layout().
    m_rows = new QWidget();
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    m_accessibility = permissionRow(QStringLiteral("Accessibility"), QStringLiteral("Grant"),
                                    [this] { m_appState.requestAccessibilityPermission(); });
    m_postEvent = permissionRow(QStringLiteral("Keyboard Event Posting"), QStringLiteral("Grant"),
                                [this] { m_appState.requestPostEventPermission(); });
    column->addWidget(m_rows);

    m_recheck = new QPushButton(QStringLiteral("Re-check Permissions"));
    m_recheck->setFlat(true);
    m_recheck->setCursor(Qt::PointingHandCursor);
    m_recheck->setFont(Theme::font(Theme::TextStyle::body, QFont::Medium));
    column->addWidget(m_recheck, 0, Qt::AlignLeft);
    connect(m_recheck, &QPushButton::clicked, this, [this] { m_appState.refreshPermissions(); });
    PickerStateFrame::finish(column);

    m_observer.observeHub(appState);
    // Fills in the explanation, which is empty until now, and the real grants, once all the
    // widgets render() uses exist.
    m_observer.renderNow();
}

// Builds one card and adds it to m_rows. The returned Row only points at the parts that change
// later; the widgets belong to the card. A row starts out looking not granted, with the empty
// circle and secondary tint, until showGranted() is called for it.
PermissionsStateView::Row PermissionsStateView::permissionRow(const QString& title, const QString& actionTitle,
                                                                 std::function<void()> action) {
    CardFrame::Style style;
    style.radius = 14;
    style.material = Theme::Material::regular;
    auto* card = new CardFrame(style);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(8);
    const QFont body = Theme::font(Theme::TextStyle::body);
    Row row;
    // The symbol is as high as a line of the body font, so it matches the title beside it.
    row.symbol = new SymbolView(QStringLiteral("circle"), QFontMetrics(body).height(), {Theme::Role::secondary});
    line->addWidget(row.symbol, 0, Qt::AlignVCenter);
    row.title = new ThemedLabel(title, body, {Theme::Role::secondary});
    line->addWidget(row.title, 0, Qt::AlignVCenter);
    line->addStretch(1);
    row.grant = new QPushButton(actionTitle);
    row.grant->setCursor(Qt::PointingHandCursor);
    line->addWidget(row.grant, 0, Qt::AlignVCenter);
    connect(row.grant, &QPushButton::clicked, this, std::move(action));
    m_rows->layout()->addWidget(card);
    return row;
}

QString PermissionsStateView::explanation(const QString& shortcutLabel) {
    return QStringLiteral("Kestavine needs Accessibility to detect the focused text field and keyboard event posting for "
                          "paste fallback. The fastest flow is: click a text field, then press ") +
           shortcutLabel + QStringLiteral(".");
}

// Sets the symbol, both tints and the button in both directions, so a permission that is withdrawn
// goes back to the plain circle and its button can be pressed again.
void PermissionsStateView::showGranted(const Row& row, bool granted) {
    row.symbol->setSymbol(granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    const Theme::Tint tint{granted ? Theme::Role::green : Theme::Role::secondary};
    row.symbol->setTint(tint);
    row.title->setTint(tint);
    ViewObserver::setEnabled(row.grant, !granted);
}

void PermissionsStateView::render() {
    // The label is read at each render, so a changed shortcut shows up in the sentence.
    m_explanation->setTextIfChanged(explanation(m_appState.preferences().preferredShortcut().displayLabel()));
    const PermissionsService& permissions = m_appState.permissions();
    showGranted(m_accessibility, permissions.accessibilityGranted());
    showGranted(m_postEvent, permissions.postEventGranted());
}
