#pragma once

#include "support/AppStateFixture.h"

#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QTest>

#include <memory>

// The picker panel's root view over an AppStateFixture, shown as the tray would show it, with
// the turns of the event loop and of virtual time that let its renders and tasks run.
struct PanelFixture {
    AppStateFixture f;
    AppState* state = nullptr;
    std::unique_ptr<MenuBarPickerView> view;

    // The hub (configured or not), a signed-in user when asked, then the view.
    void build(bool signedIn, bool configured = true) {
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
    PickerViewState& picker() { return view->state(); }
};
