#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppState;
class SettingsView;

// Shows the settings in a window of its own. Nothing in the application makes one (the picker's
// settings route and the settings scene show the settings); it is idle, with no window, until
// show(), and closing its window returns it to idle: the window and its settings view are
// dropped, so a later showing builds both anew.
class SettingsWindowController final : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 540;

    explicit SettingsWindowController(QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Builds the window with a settings view for the state when idle, then shows, raises and
    // activates it.
    void show(AppState& appState);
    QWidget* window() const { return m_window.get(); }
    // The hosted settings while a window is shown; none when idle.
    SettingsView* hostingController() const;

    // An ordinary top-level window holding a settings view for the state, at least 720 by 540
    // (also the settings scene's window).
    static std::unique_ptr<QWidget> makeSettingsWindow(AppState& appState);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();

    std::unique_ptr<QWidget> m_window;
    QPointer<SettingsView> m_hostingController;
};
