/*
 * Fills a button's menu with two actions that each call straight into the picker state.
 */
#include "UI/Picker/NewItemMenuButton.h"

#include "UI/Picker/PickerViewState.h"

#include <QMenu>

NewItemMenuButton::NewItemMenuButton(PickerViewState& picker, PickerPanelRoute returnRoute, QWidget* parent)
    : SmallButton(QStringLiteral("New"), parent) {
    setSymbol(QStringLiteral("plus"));
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(this);
    m_newPrompt = menu->addAction(QStringLiteral("New Prompt"));
    m_newSkill = menu->addAction(QStringLiteral("New Skill"));
    // The picker state outlives the button (both belong to the panel).
    connect(m_newPrompt, &QAction::triggered, this, [&picker, returnRoute] { picker.openNewPromptEditor(returnRoute); });
    connect(m_newSkill, &QAction::triggered, this, [&picker] { picker.openSkillEditor(); });
    setMenu(menu);
}
