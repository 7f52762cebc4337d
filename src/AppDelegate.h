#pragma once

#include <QObject>

#include <functional>

class AppState;

// The application's two callbacks: at launch the accessory policy (no taskbar entry, no main
// window, the process stays when its last window closes), and at every activation a re-check of
// both permissions, the onboarding state and a new follow-up re-check series.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // `state` is read when an activation's task runs (AppState::shared() in the process).
    explicit AppDelegate(std::function<AppState&()> state, QObject* parent = nullptr);

    // Calls applicationDidBecomeActive() whenever the application becomes active.
    void install();

    void applicationDidFinishLaunching();
    // Returns at once; the work runs in a main-thread task.
    void applicationDidBecomeActive();

private:
    std::function<AppState&()> m_state;
};
