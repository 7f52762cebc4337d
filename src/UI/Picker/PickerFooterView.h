#pragma once

#include "UI/Common/ViewObserver.h"

#include <QWidget>

class AppState;
class PickerViewState;
class QAction;
class QMenu;
class QPushButton;
class QToolButton;

// The bottom bar of the picker route: the New menu (New Prompt, New Skill), View Library,
// Settings..., then Sign Out and Quit at the trailing edge. New, View Library and Sign Out need
// a signed-in user.
class PickerFooterView final : public QWidget {
    Q_OBJECT
public:
    PickerFooterView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    QToolButton* newButton() const { return m_new; }
    QAction* newPromptAction() const { return m_newPrompt; }
    QAction* newSkillAction() const { return m_newSkill; }
    QPushButton* libraryButton() const { return m_library; }
    QPushButton* settingsButton() const { return m_settings; }
    QPushButton* signOutButton() const { return m_signOut; }
    QPushButton* quitButton() const { return m_quit; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void refreshIcon();

    AppState& m_appState;
    QToolButton* m_new = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_newPrompt = nullptr;
    QAction* m_newSkill = nullptr;
    QPushButton* m_library = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_signOut = nullptr;
    QPushButton* m_quit = nullptr;
    ViewObserver m_observer;
};
