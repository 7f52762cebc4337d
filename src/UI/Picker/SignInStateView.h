#pragma once

#include "UI/Common/ViewObserver.h"

#include <QWidget>

class AppState;
class PickerViewState;
class ProminentButton;
class ThemedLabel;

// Asks the user to connect the library with Google: shown by the picker and the library routes
// while no one is signed in or the configuration is not usable. Centred in the free height,
// content at the leading edge, inset 24 on every side.
class SignInStateView final : public QWidget {
    Q_OBJECT
public:
    SignInStateView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    ProminentButton* signInButton() const { return m_button; }
    ThemedLabel* explanationLabel() const { return m_explanation; }
    ThemedLabel* errorLabel() const { return m_error; }
    static QString explanation(const QString& shortcutLabel);

private:
    void render();

    AppState& m_appState;
    PickerViewState& m_picker;
    ThemedLabel* m_explanation = nullptr;
    ProminentButton* m_button = nullptr;
    ThemedLabel* m_error = nullptr;
    ViewObserver m_observer;
};
