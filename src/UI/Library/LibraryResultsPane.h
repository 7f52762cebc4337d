#pragma once

#include "UI/Picker/LibraryFilter.h"
#include "Models/PromptCategory.h"
#include "UI/Picker/PickerResult.h"

#include <QHash>

#include <QWidget>

class AppState;
class ContentUnavailableView;
class InsertionFeedbackView;
class LazyRowList;
class LibraryRowView;
class MaterialLineEdit;
class PickerViewState;
class QPushButton;
class QStackedWidget;
class ThemedLabel;

// The right-hand side of the library browser: the outcome of the last insert, copy or share, the
// library search (its placeholder follows the filter), then the empty state or the list of rows
// with its heading. Only the rows near the visible part are built.
class LibraryResultsPane final : public QWidget {
    Q_OBJECT
public:
    LibraryResultsPane(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    // Brings the pane up to the given list (the library's results for the filter and search).
    void render(const QList<PickerResult>& results);

    MaterialLineEdit* searchField() const { return m_search; }
    InsertionFeedbackView* feedbackView() const { return m_feedback; }
    ContentUnavailableView* emptyState() const { return m_empty; }
    QPushButton* newPromptButton() const { return m_newPrompt; }
    QPushButton* newSkillButton() const { return m_newSkill; }
    LazyRowList* list() const { return m_list; }
    ThemedLabel* headingTitle() const { return m_headingTitle; }
    ThemedLabel* headingScope() const { return m_headingScope; }
    bool showsList() const;
    // The built row of an item key ("prompt:" or "skill:" and the id); none when not built.
    LibraryRowView* row(const QString& key) const;

private:
    QWidget* makeRow(int index);
    void updateRow(QWidget* row, int index);

    AppState& m_appState;
    PickerViewState& m_picker;
    QList<PickerResult> m_results;
    // Read once per render for every row it updates.
    bool m_ready = false;
    QHash<QString, PromptCategory> m_categories;
    LibraryFilter m_shownFilter;
    QString m_shownQuery;
    InsertionFeedbackView* m_feedback = nullptr;
    QWidget* m_feedbackBox = nullptr;
    MaterialLineEdit* m_search = nullptr;
    QStackedWidget* m_content = nullptr;
    ContentUnavailableView* m_empty = nullptr;
    QPushButton* m_newPrompt = nullptr;
    QPushButton* m_newSkill = nullptr;
    LazyRowList* m_list = nullptr;
    ThemedLabel* m_headingTitle = nullptr;
    ThemedLabel* m_headingScope = nullptr;
};
