#pragma once

#include "UI/Common/ViewObserver.h"

#include <QWidget>

class AppState;
class PickerViewState;
class QPushButton;
class SymbolView;
class ThemedLabel;

// "Permissions needed": the accessibility interface and keyboard event posting, each with
// whether it is granted and a Grant button, and Re-check Permissions. Laid out like the sign-in
// state: centred in the free height, content at the leading edge, inset 24 on every side.
class PermissionsStateView final : public QWidget {
    Q_OBJECT
public:
    PermissionsStateView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    struct Row {
        SymbolView* symbol = nullptr;
        ThemedLabel* title = nullptr;
        QPushButton* grant = nullptr;
    };
    const Row& accessibilityRow() const { return m_accessibility; }
    const Row& postEventRow() const { return m_postEvent; }
    QPushButton* recheckButton() const { return m_recheck; }
    ThemedLabel* explanationLabel() const { return m_explanation; }

    static QString explanation(const QString& shortcutLabel);

private:
    Row permissionRow(const QString& title, const QString& actionTitle, std::function<void()> action);
    static void showGranted(const Row& row, bool granted);
    void render();

    AppState& m_appState;
    ThemedLabel* m_explanation = nullptr;
    Row m_accessibility;
    Row m_postEvent;
    QPushButton* m_recheck = nullptr;
    QWidget* m_rows = nullptr;
    ViewObserver m_observer;
};
