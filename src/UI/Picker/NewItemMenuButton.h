#pragma once

#include "UI/Common/SmallButton.h"
#include "UI/Picker/PickerPanelRoute.h"

class PickerViewState;
class QAction;

// The "New" menu with its "plus" symbol (the picker footer's and the library header's): "New
// Prompt" opens the panel's editor, which returns to `returnRoute` when cancelled; "New Skill"
// closes the panel and opens the skill editor window.
class NewItemMenuButton final : public SmallButton {
    Q_OBJECT
public:
    NewItemMenuButton(PickerViewState& picker, PickerPanelRoute returnRoute, QWidget* parent = nullptr);

    QAction* newPromptAction() const { return m_newPrompt; }
    QAction* newSkillAction() const { return m_newSkill; }

private:
    QAction* m_newPrompt = nullptr;
    QAction* m_newSkill = nullptr;
};
