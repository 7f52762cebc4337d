#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

class AppState;

// What the stand-alone palette shows and does, over the hub (which holds its search text,
// category filter, selection, variable form, last outcome and banner) and the application's
// share gate. Everything derived is computed afresh when read. A plain object: tests drive it
// without widgets; the palette's views are thin layouts over it.
class PaletteViewState final : public ObservableObject {
    Q_OBJECT
public:
    // The status row under the search field: the first that applies.
    enum class StatusKind { banner, result, hint, none };
    struct StatusRow {
        StatusKind kind = StatusKind::none;
        QString text;
        bool isError = false;
    };
    // One section of the prompt list.
    struct Section {
        QString id;
        QString title;
        QList<PromptItem> prompts;
    };

    explicit PaletteViewState(AppState& appState, QObject* parent = nullptr);
    ~PaletteViewState() override;

    AppState& appState() const { return m_appState; }

    // The palette's own state: where the keyboard focus should be.
    Published<bool> searchFocused{this, false};

    // Derived values.
    // Browsing while the search text is blank (white space and line breaks only), else searching.
    bool isSearching() const;
    // The visible prompts without the recently used ones, in the visible order.
    QList<PromptItem> nonRecentPrompts() const;
    // Browsing: "Recent" (only when there are recent prompts), then "All Prompts"; searching:
    // "Matches".
    QList<Section> sections() const;
    // The name of the prompt's category, none when the library has no such category.
    std::optional<QString> categoryName(const PromptItem& prompt) const;
    // The captured application, or "No focused app captured".
    QString focusedAppLine() const;
    bool permissionsNeeded() const;
    StatusRow statusRow() const;
    // The footer: Copy, Share and Insert act on the selected prompt.
    bool hasSelection() const;
    bool canShare() const;
    QString shareTitle() const;
    bool showsVariableForm() const;

    // The footer's actions; Copy, Share and Insert do nothing without a selected prompt.
    void browseLibrary();
    void copySelected();
    void shareSelected();
    void insertSelected();
    void close();
    // The menus of a row and of a category; they act on their item and keep the selection.
    void insert(const PromptItem& prompt);
    void copy(const PromptItem& prompt);
    bool sharePrompt(const PromptItem& prompt);
    bool shareCategory(const PromptCategory& category);
    // The two selections; none chooses "All Prompts".
    void selectCategory(const std::optional<QString>& categoryID);
    void selectPrompt(const QString& promptID);
    // Keyboard selection: the row `delta` places after (before, when negative) the highlighted
    // one, over every section of the list in order; from no highlight, Down takes the first row
    // and Up the last. Stays within the list.
    void moveSelection(int delta);

    // The variable form.
    // The prompt's text with the values typed so far (a name without a value keeps its placeholder).
    QString filledText(const PromptItem& prompt) const;
    QString variableValue(const QString& name) const;
    void setVariableValue(const QString& name, const QString& value);
    // Back: the form closes and every value typed is dropped; nothing is inserted or copied.
    void back();
    // Continue: the waiting insert or copy runs with the values.
    void confirm();

    static inline const QString noTargetHint = QStringLiteral("Select a text field, then insert or copy a prompt.");
    static inline const QString noAppLine = QStringLiteral("No focused app captured");

private:
    AppState& m_appState;
    std::vector<Subscription> m_subscriptions;
};
