#pragma once

#include "UI/Common/CardFrame.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Editors/CategoryPicker.h"
#include "UI/Editors/CategorySection.h"
#include "UI/Editors/PromptDraft.h"

#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class CardFrame;
class CategoryPicker;
class ColorSwatchButton;
class NewCategoryForm;
class VariableChipGrid;
class ProminentButton;
class PromptBodyTextView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ThemedLabel;

// The in-panel "New Prompt" editor, the panel's whole content on the new-prompt route: title,
// category (or the line asking for one) with the new-category form and its palette, the prompt
// body with Optimize, variable insertion with the placeholders found, a preview, the status line
// and Cancel / Undo Optimize / Save Prompt. A thin layout over its PromptDraft. Back and Cancel
// call onCancel (Escape too); a successful save calls onSaved (Return saves while it can).
class MenuBarPromptEditorView final : public QWidget {
    Q_OBJECT
public:
    MenuBarPromptEditorView(AppState& appState, std::function<void()> onCancel, std::function<void()> onSaved,
                            QWidget* parent = nullptr);
    ~MenuBarPromptEditorView() override;

    PromptDraft& draft() const { return *m_draft; }

    // The pieces, for tests.
    QPushButton* backButton() const { return m_back; }
    QLineEdit* titleField() const { return m_title; }
    QPushButton* newCategoryButton() const { return m_category->toggleButton(); }
    ThemedLabel* emptyCategoriesLine() const { return m_category->emptyLine(); }
    QComboBox* categoryPicker() const { return m_category->picker(); }
    QWidget* newCategoryForm() const;
    QLineEdit* categoryNameField() const;
    const QList<ColorSwatchButton*>& swatches() const;
    QPushButton* createCategoryButton() const;
    QPushButton* optimizeButton() const { return m_optimize; }
    PromptBodyTextView* bodyView() const { return m_body; }
    QLineEdit* variableField() const { return m_variableName; }
    QPushButton* insertButton() const { return m_insert; }
    ThemedLabel* variableHint() const { return m_variableHint; }
    QStringList chipNames() const;
    ThemedLabel* preview() const { return m_preview; }
    ThemedLabel* statusLine() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* undoOptimizeButton() const { return m_undo; }
    QPushButton* saveButton() const;

    // The preview shows at most this much of the body (it shows five lines at most).
    static constexpr qsizetype previewLimit = 2000;
    // Chips beyond this many are not drawn.
    static constexpr qsizetype chipLimit = 200;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeTitleBlock();
    QWidget* makeCategoryBlock();
    QWidget* makePromptTextBlock();
    QWidget* makeVariableBlock();
    QWidget* makePreviewBlock();
    void render();
    void save();

    std::unique_ptr<PromptDraft> m_draft;
    std::function<void()> m_onCancel;
    std::function<void()> m_onSaved;
    bool m_appeared = false;

    QWidget* m_content = nullptr;
    QPushButton* m_back = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLineEdit* m_title = nullptr;
    CategorySection* m_category = nullptr;
    QPushButton* m_optimize = nullptr;
    PromptBodyTextView* m_body = nullptr;
    QLineEdit* m_variableName = nullptr;
    QPushButton* m_insert = nullptr;
    ThemedLabel* m_variableHint = nullptr;
    VariableChipGrid* m_chips = nullptr;
    ThemedLabel* m_preview = nullptr;
    ThemedLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_undo = nullptr;
    ProminentButton* m_save = nullptr;
    ViewObserver m_observer;
};
