#pragma once

#include "AppDelegate.h"

#include <QObject>
#include <QWidget>

#include <memory>

class AppState;
class InstanceHandoff;

// The application object: builds the state, points its presentation actions at the tray
// controller, configures the controller (tray icon, hidden panel), builds the settings scene
// (never opened) and runs the delegate's launch callback. A later start that hands over
// counts as an activation.
class KestavineApp final : public QObject {
    Q_OBJECT
public:
    static constexpr int settingsMinimumWidth = 720;
    static constexpr int settingsMinimumHeight = 540;

    explicit KestavineApp(InstanceHandoff* instance = nullptr, QObject* parent = nullptr);
    ~KestavineApp() override;

    AppDelegate& delegate() { return m_delegate; }
    QWidget& settingsScene() { return *m_settingsScene; }

    // The settings scene over a state: an ordinary top-level window holding the settings view.
    static std::unique_ptr<QWidget> makeSettingsScene(AppState& appState);

private:
    AppDelegate m_delegate;
    AppState& m_appState;
    std::unique_ptr<QWidget> m_settingsScene;
};
