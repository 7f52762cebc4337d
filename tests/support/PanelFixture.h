#pragma once

#include "support/AppStateFixture.h"
#include "support/SampleLibrary.h"

#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTest>

#include <memory>

// The picker panel's root view over an AppStateFixture, shown in an active window as the tray
// would show it, with the turns of the event loop and of virtual time that let its renders and
// tasks run, and a captured target for the picker.
struct PanelFixture {
    AppStateFixture f;
    AppState* state = nullptr;
    std::unique_ptr<MenuBarPickerView> view;

    // The hub (configured or not), a signed-in user when asked, the sample library when asked,
    // then the view.
    void build(bool signedIn, bool configured = true, bool sampleLibrary = false) {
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
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            f.settle();
        }
        QApplication::processEvents();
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

// The panel built at once: signed in and configured unless asked otherwise.
struct PickerPanelFixture : PanelFixture {
    explicit PickerPanelFixture(bool signedIn = true, bool configured = true, bool sampleLibrary = false) {
        build(signedIn, configured, sampleLibrary);
    }
};
