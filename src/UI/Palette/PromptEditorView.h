#pragma once

#include "UI/Common/ViewObserver.h"
#include "UI/Editors/PromptDraft.h"

#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class CardFrame;
class CategorySection;
class NewCategoryForm;
class PromptBodyTextView;
class ProminentButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class SelectableTextView;
class ThemedLabel;
class VariableChipGrid;

// The full-window editor for a new prompt: a form column (title, category with the new-category
// form, the body with Optimize with AI, the variable row with Undo Optimize, the status line,
// Cancel and Create Prompt) beside an inspector (the variables found and a preview). A thin layout
// over its PromptDraft: a variable goes to the body view as an insertion command, and a
// successful save closes the editor through `close` (PromptEditorController's close() unless a
// host gives another).
class PromptEditorView final : public QWidget {
    Q_OBJECT
public:
    // The editor's smallest size.
    static constexpr QSize smallestSize{820, 620};

    explicit PromptEditorView(AppState& appState, std::function<void()> close = {}, QWidget* parent = nullptr);
    ~PromptEditorView() override;

    PromptDraft& draft() const { return *m_draft; }

    // The pieces, for tests.
    QLineEdit* titleField() const { return m_title; }
    QPushButton* newCategoryButton() const;
    QWidget* emptyCategoriesNotice() const;
    ThemedLabel* emptyCategoriesLine() const;
    QComboBox* categoryPicker() const;
    QWidget* newCategoryForm() const;
    NewCategoryForm* categoryForm() const;
    QPushButton* optimizeButton() const { return m_optimize; }
    PromptBodyTextView* bodyView() const { return m_body; }
    QLineEdit* variableField() const { return m_variableName; }
    QPushButton* insertVariableButton() const { return m_insertVariable; }
    QPushButton* undoOptimizeButton() const { return m_undo; }
    ThemedLabel* statusLine() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const;
    ThemedLabel* variableHint() const { return m_variableHint; }
    QStringList chipNames() const;
    SelectableTextView* preview() const { return m_preview; }
    QSplitter* columns() const { return m_columns; }

    // Chips beyond this many are not drawn.
    static constexpr qsizetype chipLimit = 200;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeFormColumn();
    QWidget* makePromptTextBlock();
    QWidget* makeVariableRow();
    QWidget* makeFooter();
    QWidget* makeInspector();
    void render();
    void save();
    void cancel();

    std::unique_ptr<PromptDraft> m_draft;
    std::function<void()> m_close;
    bool m_appeared = false;

    QSplitter* m_columns = nullptr;
    QLineEdit* m_title = nullptr;
    CategorySection* m_category = nullptr;
    QPushButton* m_optimize = nullptr;
    PromptBodyTextView* m_body = nullptr;
    QLineEdit* m_variableName = nullptr;
    QPushButton* m_insertVariable = nullptr;
    QPushButton* m_undo = nullptr;
    ThemedLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    ProminentButton* m_save = nullptr;
    ThemedLabel* m_variableHint = nullptr;
    VariableChipGrid* m_chips = nullptr;
    SelectableTextView* m_preview = nullptr;
    ViewObserver m_observer;
};
