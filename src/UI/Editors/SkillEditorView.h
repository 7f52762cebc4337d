#pragma once

#include "State/AppState.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Editors/SkillDraft.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class BoundTextEdit;
class CardFrame;
class ProminentButton;
class QLineEdit;
class QPushButton;
class QSplitter;
class ThemedLabel;

// The form of the "New Skill" window: the name, the instructions (typed, pasted or imported
// from one .txt or .md file) with their counts, a preview pane with the scope note and the
// status line, and Cancel / Create Skill. A thin layout over its SkillDraft. Cancel and a
// successful save close the window that holds this view, and only that one.
class SkillEditorView final : public QWidget {
    Q_OBJECT
public:
    // Asks the user for one file to import; an empty path when they cancel.
    using FileChooser = std::function<QString(QWidget* parent)>;

    SkillEditorView(AppState& appState, FileChooser chooseFile, QWidget* parent = nullptr);
    ~SkillEditorView() override;

    SkillDraft& draft() const { return *m_draft; }
    AppState* appState() const { return m_appState; }
    // The desktop's file dialog, filtered to text and Markdown files.
    static QString chooseWithDialog(QWidget* parent);

    // The pieces, for tests.
    QLineEdit* nameField() const { return m_name; }
    QPushButton* importButton() const { return m_import; }
    BoundTextEdit* instructionsView() const { return m_instructions; }
    ThemedLabel* sourceLine() const { return m_source; }
    ThemedLabel* statsLine() const { return m_stats; }
    ThemedLabel* previewTitle() const { return m_previewTitle; }
    ThemedLabel* previewText() const { return m_previewText; }
    ThemedLabel* statusLine() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* createButton() const;

    static constexpr qsizetype previewLimit = 4000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeEditorPane();
    QWidget* makeInspectorPane();
    void render();
    void importFile();
    void save();
    void closeWindow();

    std::unique_ptr<SkillDraft> m_draft;
    QPointer<AppState> m_appState;
    FileChooser m_chooseFile;
    bool m_appeared = false;

    QWidget* m_content = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_import = nullptr;
    BoundTextEdit* m_instructions = nullptr;
    ThemedLabel* m_source = nullptr;
    ThemedLabel* m_stats = nullptr;
    ThemedLabel* m_previewTitle = nullptr;
    ThemedLabel* m_previewText = nullptr;
    CardFrame* m_statusBox = nullptr;
    ThemedLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    ProminentButton* m_create = nullptr;
    ViewObserver m_observer;
};
