/*
 * Turns the application's switch to the active state into a re-check of permissions and
 * onboarding, run as a main-thread task over a state fetched when that task runs.
 */
#include "AppDelegate.h"

#include "State/AppState.h"
#include "Utilities/MainTask.h"

#include <QGuiApplication>

AppDelegate::AppDelegate(std::function<AppState&()> state, QObject* parent) : QObject(parent), m_state(std::move(state)) {}

void AppDelegate::install() {
    // Passing this as the context object drops the connection when the delegate is destroyed, so
    // the lambda cannot outlive it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState applicationState) {
        if (applicationState == Qt::ApplicationActive) applicationDidBecomeActive();
    });
}

void AppDelegate::applicationDidFinishLaunching() {
    // The panel keeps itself off the taskbar; no window is the main one.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::applicationDidBecomeActive() {
    startMainTask(this, [this]() -> QCoro::Task<> {
        AppState& state = m_state();
        state.permissions().refresh();
        state.updateOnboardingState();
        state.permissions().scheduleFollowUpRefreshes();
        co_return;
    });
}
