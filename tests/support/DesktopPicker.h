#pragma once

#include "State/AppState.h"
#include "UI/Picker/MenuBarController.h"
#include "support/FakeAccount.h"
#include "support/FakeLibrary.h"

#include <memory>

class MenuBarPickerPanel;
class MenuBarPickerView;

// The process's own picker as the application builds it, over the real desktop services (AT-SPI,
// EWMH, the X11 grab, the clipboard, the tray, the panel's window hooks, the recent uses), with a
// library and a signed-in account that stand in for the cloud. For the system tests and the
// benchmarks on the harness's desktop.
class DesktopPicker {
public:
    DesktopPicker(QList<PromptCategory> categories, QList<PromptItem> prompts, QList<SkillItem> skills = {});
    ~DesktopPicker();

    AppState& state() { return *m_state; }
    MenuBarController& controller() { return *m_controller; }
    MenuBarPickerPanel& panel();
    MenuBarPickerView& view();
    FakeLibrary& library() { return *m_library; }

    // Whether the picker would show its results: no configuration issue, both permissions.
    bool showsResults() const;

    // A library of `count` prompts in 40 categories, each with one placeholder.
    static QList<PromptItem> generatedPrompts(int count);
    static QList<PromptCategory> generatedCategories();

private:
    std::shared_ptr<FakeLibrary> m_library;
    std::shared_ptr<FakeAccount> m_account;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MenuBarController> m_controller;
};
