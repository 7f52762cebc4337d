#pragma once

#include "support/AppStateFixture.h"
#include "support/SampleLibrary.h"

#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTest>

// The picker's root view over an AppStateFixture, shown in an active window as the panel is,
// with helpers to settle the queued renders and to give the picker a captured target.
struct PickerPanelFixture {
    AppStateFixture f;
    AppState* state = nullptr;
    std::unique_ptr<MenuBarPickerView> view;

    explicit PickerPanelFixture(bool signedIn = true, bool configured = true, bool sampleLibrary = false) {
        if (sampleLibrary) {
            f.library->categoryList = SampleLibrary::categories();
            f.library->promptList = SampleLibrary::prompts();
            f.library->skillList = SampleLibrary::skills();
        }
        state = &f.make(configured);
        if (signedIn) f.signIn();
        view = std::make_unique<MenuBarPickerView>(*state);
    }
    void show() {
        view->show();
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        settle();
    }
    // Runs the queued renders and the tasks due now.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            f.settle();
        }
    }
    // A captured field of the editor application; `secure`: a password field.
    void captureTarget(bool secure = false) {
        state->focusedTarget = std::make_shared<FocusedTarget>(
            4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), f.editor, nullptr, QStringLiteral("AXTextField"),
            secure ? std::optional<QString>(QStringLiteral("AXSecureTextField")) : std::nullopt, f.time->now());
    }
    PickerViewState& picker() { return view->state(); }
    int routeIndex() { return view->routeStack()->currentIndex(); }
};
