/*
 * Lets the user fill a prompt's variables inside the picker, with the values kept in the
 * application state rather than in the view. Typing replaces the state's value map, and render(),
 * handed to the observer, copies the map back into the fields and shows the outcome of a failed
 * insertion. Fields are rebuilt when another prompt or another text becomes active. A rebuild also
 * asks for keyboard focus, which waits until the form is visible.
 */
#include "UI/Picker/CompactVariableFillView.h"

#include "State/AppState.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ThinScrollBar.h"
#include "Utilities/PromptTemplateParser.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

CompactVariableFillView::CompactVariableFillView(AppState& appState, PickerViewState&, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_observer(this, [this] { render(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto* heading = new QVBoxLayout();
    heading->setSpacing(4);
    heading->addWidget(new ThemedLabel(QStringLiteral("Fill Variables"), Theme::TextStyle::headline, {Theme::Role::primary}));
    m_title = new ThemedLabel(QString(), Theme::TextStyle::body, {Theme::Role::secondary});
    m_title->setSingleLine();
    heading->addWidget(m_title);
    column->addLayout(heading);

    m_fieldList = new QWidget();
    m_fieldLayout = new QVBoxLayout(m_fieldList);
    m_fieldLayout->setContentsMargins(0, 0, 4, 0);
    m_fieldLayout->setSpacing(12);
    m_fieldLayout->addStretch(1);
    m_scroll = clearScrollArea(m_fieldList);
    column->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout();
    m_back = new QPushButton(QStringLiteral("Back"));
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    m_copyInstead = new QPushButton();
    m_copyInstead->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_copyInstead);
    m_continue = new ProminentButton(QStringLiteral("Continue"));
    buttons->addWidget(m_continue);
    column->addLayout(buttons);

    m_failure = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::orange});
    m_failure->setLineLimit(3);
    column->addWidget(m_failure);

    // Clearing the active prompt is what ends the form, and render() then returns early. The
    // values are dropped too, so they do not turn up in another prompt that uses the same variable
    // names.
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_appState.activeVariablePrompt = std::nullopt;
        m_appState.variableValues = QMap<QString, QString>();
    });
    connect(m_copyInstead, &QPushButton::clicked, this, [this] { m_appState.copyFailedInsertion(); });
    connect(m_continue, &QPushButton::clicked, this, [this] { m_appState.confirmVariableAction(); });
    // The default action, only while the form shows.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // A shortcut needs its parent widget to be visible, so the window-wide context catches the
        // key wherever the focus is in the window, yet stays quiet while the form is hidden.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Holding the key down must not run the action again and again.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, m_continue, &QPushButton::click);
    }

    m_observer.observe(&appState);
    m_observer.renderNow();
}

void CompactVariableFillView::render() {
    const auto& prompt = m_appState.activeVariablePrompt();
    if (!prompt) return; // the form is not shown; what it showed last may stay
    // Only the id and the text decide about a rebuild. A changed title just updates the label
    // below, while the line edits keep their focus and cursor.
    if (!m_builtFor || m_builtFor->id != prompt->id || m_builtFor->text != prompt->text) rebuildFields(*prompt);
    m_builtFor = *prompt;
    m_title->setTextIfChanged(prompt->title);

    const QMap<QString, QString>& values = m_appState.variableValues();
    // A name without a stored value yields an empty string, which clears its field.
    for (const Field& field : std::as_const(m_fields)) ViewObserver::setText(field.edit, values.value(field.name));

    const auto& result = m_appState.lastInsertionResult();
    const bool failed = result && !result->succeeded;
    const auto& recovery = m_appState.insertionRecovery();
    // A failure with a recovery shows message and button, a failure without one shows the message
    // alone, and a success or no result shows neither. The recovery is read only when offer is
    // true, since it may be empty otherwise.
    const bool offer = failed && recovery.has_value();
    if (offer && m_copyInstead->text() != recovery->actionTitle()) m_copyInstead->setText(recovery->actionTitle());
    ViewObserver::setVisible(m_copyInstead, offer);
    m_failure->setTextIfChanged(failed ? result->message : QString());
    ViewObserver::setVisible(m_failure, failed);
}

void CompactVariableFillView::rebuildFields(const PromptItem& prompt) {
    // Deleting the entry takes its label and line edit with it and frees its place in the layout,
    // so the new entries start at index 0, ahead of the stretch.
    for (const Field& field : std::as_const(m_fields)) delete field.entry;
    m_fields.clear();
    int at = 0;
    for (const VariableToken& token : PromptTemplateParser::variables(prompt.text)) {
        Field field;
        field.name = token.name;
        field.entry = new QWidget();
        auto* entry = new QVBoxLayout(field.entry);
        entry->setContentsMargins(0, 0, 0, 0);
        entry->setSpacing(6);
        field.label = new ThemedLabel(token.name, Theme::TextStyle::caption, {Theme::Role::secondary}, QFont::DemiBold);
        field.label->setSingleLine();
        entry->addWidget(field.label);
        field.edit = new QLineEdit();
        field.edit->setPlaceholderText(QStringLiteral("Value"));
        field.edit->setAccessibleName(token.name.left(200));
        entry->addWidget(field.edit);
        m_fieldLayout->insertWidget(at++, field.entry);
        const QString name = token.name;
        connect(field.edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
            // Changes a copy and assigns the whole map back, so the edit goes through the state's
            // own assignment and the other values are kept: typing 2 for b turns {a: 1} into {a:
            // 1, b: 2}.
            QMap<QString, QString> values = m_appState.variableValues();
            values.insert(name, text);
            m_appState.variableValues = values;
        });
        m_fields.append(field);
    }
    focusFirstFieldLater();
}

void CompactVariableFillView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Picks up a request made while the form was hidden.
    if (m_focusPending) focusFirstFieldLater();
}

// Leaves the request pending if the form is hidden; otherwise queues the focus change for a later
// turn of the event loop. By then the form may be gone or hidden again, so the queued call checks
// anew. If it was hidden, the flag stays set for the next showEvent(). Of several queued calls,
// the first to get through clears the flag and the rest do nothing.
void CompactVariableFillView::focusFirstFieldLater() {
    m_focusPending = true;
    if (!isVisible()) return;
    QPointer<CompactVariableFillView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->m_focusPending || !self->isVisible()) return;
            self->m_focusPending = false;
            // Keys typed in the panel go to the form, not to the search above it.
            QWidget* focus = QApplication::focusWidget();
            const bool inPanel = focus && focus->window() == self->window();
            // A prompt without variables has no first field. The window test keeps the form from
            // claiming focus while the user works in another window.
            if (!self->m_fields.isEmpty() && (inPanel || self->window()->isActiveWindow()))
                self->m_fields.first().edit->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}
