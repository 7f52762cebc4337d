#pragma once

#include "Models/PromptItem.h"
#include "UI/Common/ViewObserver.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppState;
class PickerViewState;
class ProminentButton;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ThemedLabel;

// The in-panel form for a prompt's placeholders: one value field per variable in the order the
// parser lists them, Back, the copy-instead offer of a failed insertion, and Continue, the
// default action (Return and Enter, while the form shows), which inserts or copies the prompt
// with the values as typed.
class CompactVariableFillView final : public QWidget {
    Q_OBJECT
public:
    CompactVariableFillView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    struct Field {
        QString name;
        QWidget* entry = nullptr;
        ThemedLabel* label = nullptr;
        QLineEdit* edit = nullptr;
    };
    const QList<Field>& fields() const { return m_fields; }
    ThemedLabel* titleLabel() const { return m_title; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* copyInsteadButton() const { return m_copyInstead; }
    ProminentButton* continueButton() const { return m_continue; }
    ThemedLabel* failureLabel() const { return m_failure; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void rebuildFields(const PromptItem& prompt);
    void focusFirstFieldLater();

    AppState& m_appState;
    std::optional<PromptItem> m_builtFor;
    QList<Field> m_fields;
    ThemedLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_fieldList = nullptr;
    QVBoxLayout* m_fieldLayout = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_copyInstead = nullptr;
    ProminentButton* m_continue = nullptr;
    ThemedLabel* m_failure = nullptr;
    bool m_focusPending = false;
    ViewObserver m_observer;
};
