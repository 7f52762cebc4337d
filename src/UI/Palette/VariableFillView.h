#pragma once

#include "Models/PromptItem.h"
#include "UI/Common/ViewObserver.h"

#include <QHash>
#include <QWidget>

class AppState;
class PaletteViewState;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSplitter;
class QVBoxLayout;
class SelectableTextView;
class ThemedLabel;

// The palette's form for a prompt's placeholders, in place of its list and preview while the
// prompt waits: one field per variable (in order of first appearance) bound to the hub's values,
// a live preview of the filled text, Back (drops the values) and Continue (Return; runs the
// waiting insert or copy).
class VariableFillView final : public QWidget {
    Q_OBJECT
public:
    VariableFillView(PaletteViewState& palette, PromptItem prompt, QWidget* parent = nullptr);
    ~VariableFillView() override;

    const PromptItem& prompt() const { return m_prompt; }
    // Builds the form for another waiting prompt (Insert again with a different selection).
    void setPrompt(PromptItem prompt);

    // The pieces, for tests.
    QStringList fieldNames() const { return m_names; }
    QLineEdit* field(const QString& name) const { return m_fields.value(name); }
    SelectableTextView* preview() const { return m_preview; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* continueButton() const { return m_continue; }
    ThemedLabel* promptTitle() const { return m_title; }

private:
    void buildFields();
    void render();

    PaletteViewState& m_palette;
    PromptItem m_prompt;
    QStringList m_names;
    QHash<QString, QLineEdit*> m_fields;
    QSplitter* m_split = nullptr;
    QWidget* m_fieldsBox = nullptr;
    QVBoxLayout* m_fieldsColumn = nullptr;
    ThemedLabel* m_title = nullptr;
    SelectableTextView* m_preview = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_continue = nullptr;
    ViewObserver m_observer;
};
