/*
 * Shows a centred message with two buttons for creating content when there is nothing to list. Its
 * sentence depends on the search text and the preferred shortcut, so the view observes both the
 * application state and the preferences and works the sentence out again in render(). The buttons
 * only forward to the picker state.
 */
#include "UI/Picker/EmptyLibraryStateView.h"

#include "State/AppState.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Picker/PickerViewState.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

EmptyLibraryStateView::EmptyLibraryStateView(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_observer(this, [this] { render(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(10);
    // This stretch and the one at the end share the spare height, which centres the content
    // vertically.
    column->addStretch(1);
    column->addWidget(new SymbolView(QStringLiteral("text.magnifyingglass"), 34, {Theme::Role::secondary}), 0, Qt::AlignHCenter);
    column->addSpacing(2);
    auto* title = new ThemedLabel(QStringLiteral("No prompts or skills found"), Theme::TextStyle::title3, {Theme::Role::primary},
                                  QFont::DemiBold);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    m_description = new ThemedLabel(QString(), Theme::TextStyle::body, {Theme::Role::secondary});
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    column->addSpacing(4);
    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    m_newPrompt = new SmallButton(QStringLiteral("New Prompt"));
    m_newSkill = new SmallButton(QStringLiteral("New Skill"));
    actions->addWidget(m_newPrompt);
    actions->addWidget(m_newSkill);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addStretch(1);

    // Becomes null when the picker state is destroyed, so a later click does nothing instead of
    // using a dangling reference.
    QPointer<PickerViewState> state(&picker);
    connect(m_newPrompt, &QPushButton::clicked, this, [state] {
        if (state) state->openNewPromptEditor(PickerPanelRoute::picker);
    });
    connect(m_newSkill, &QPushButton::clicked, this, [state] {
        if (state) state->openSkillEditor();
    });
    m_observer.observe(&appState);
    // The shortcut's label comes from here; without this a newly chosen shortcut would leave the
    // old one in the sentence.
    m_observer.observe(&appState.preferences());
    m_observer.renderNow();
}

// Depends on its arguments alone. While searching, the shortcut label is not used.
QString EmptyLibraryStateView::description(bool searching, const QString& shortcutLabel) {
    if (searching) return QStringLiteral("Try another search, or create a new prompt or skill.");
    return QStringLiteral("Your synced library will appear here. When you're ready, click into any text field and press ") +
           shortcutLabel + QStringLiteral(".");
}

void EmptyLibraryStateView::render() {
    // A query of spaces alone counts as no search.
    const bool searching = !m_appState.query().trimmed().isEmpty();
    m_description->setTextIfChanged(description(searching, m_appState.preferences().preferredShortcut().displayLabel()));
}
