#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"
#include "Models/VariableToken.h"
#include "UI/Picker/LibraryFilter.h"
#include "UI/Picker/PickerPanelRoute.h"
#include "UI/Picker/PickerResult.h"
#include "UI/Picker/PickerResultSection.h"
#include "UI/Picker/PickerTargetStatus.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <optional>

class AppState;

// The picker panel's own state (the route, the library's search and filter, the Fill & Copy
// prompt, the hosting window) and everything derived from it and from the hub: the result
// sections, the library list, the readiness of insertion, the account line. Every derived value
// is computed afresh when read. A plain object: tests drive it without widgets; the views of the
// panel observe it (and the hub) and re-render.
class PickerViewState final : public ObservableObject {
    Q_OBJECT
public:
    // Which piece the middle of the picker route shows, first match wins.
    enum class Middle { variableForm, signIn, permissions, searchAndResults };

    explicit PickerViewState(AppState& appState, QObject* parent = nullptr);

    AppState& appState() const { return m_appState; }

    // Transient view state, in declared order, with the values a freshly opened panel has.
    Published<bool> searchFocused{this, false};
    Published<QPointer<QWindow>> window{this};
    Published<PickerPanelRoute> route{this, PickerPanelRoute::picker};
    Published<PickerPanelRoute> editorReturnRoute{this, PickerPanelRoute::picker};
    Published<QString> libraryQuery{this};
    Published<LibraryFilter> libraryFilter{this, LibraryFilter::all()};
    Published<std::optional<PromptItem>> libraryFillPrompt{this};
    Published<QMap<QString, QString>> libraryFillValues{this};
    // The result the keyboard has selected in the picker's list, by its id; none (or an id no
    // longer listed) selects the first result. Cleared whenever the search text changes.
    Published<std::optional<QString>> selectedResultID{this};

    // Puts every field above back to its initial value (each showing of the panel starts afresh).
    void reset();

    // The share in progress, application-wide (the hub's share gate).
    std::optional<QString> sharingTargetID() const;
    bool beginSharing(const QString& targetID, std::function<QCoro::Task<>()> operation);
    bool sharePrompt(const PromptItem& prompt);
    bool shareSkill(const SkillItem& skill);
    bool shareCategory(const PromptCategory& category);

    // The actions of the rows (the library's, and the picker's skill rows). Each acts on the
    // library's current version of the item and does nothing (false) when no one is signed in or
    // the library no longer holds it, so a row left over from before a refresh or a sign-out
    // acts on nothing. Insert and copy write the selection first. Insert as written: placeholders
    // stay, no variable form.
    bool insertPromptAsWritten(const PromptItem& prompt);
    bool copySkill(const SkillItem& skill);
    bool insertSkill(const SkillItem& skill);
    bool shareResult(const PickerResult& result);
    bool shareLibraryCategory(const PromptCategory& category);
    // The library's current item of an id; none when it holds none.
    std::optional<PromptItem> libraryPrompt(const QString& id) const;
    std::optional<SkillItem> librarySkill(const QString& id) const;

    // Library copy: a prompt without placeholders goes to the clipboard at once; one with
    // placeholders opens Fill & Copy with an empty value per name.
    bool copyPromptFromLibrary(const PromptItem& prompt);
    // Copies the open prompt rendered with the typed values and closes Fill & Copy; a prompt the
    // library no longer holds is closed without copying.
    void confirmLibraryFillCopy();
    // Closes Fill & Copy without copying (backdrop, close button, Cancel, Escape).
    void dismissLibraryFill();
    void setLibraryFillValue(const QString& name, const QString& value);
    // The placeholders of the open prompt, in the parser's order; none while it is closed.
    QList<VariableToken> libraryFillVariables() const;

    // Derived values.
    QList<PickerResultSection> resultSections() const;
    QList<PickerResult> recentPickerResults() const;
    bool hasResults() const;
    QList<PickerResult> libraryResults() const;
    QString libraryFilterTitle() const;
    // The library search's placeholder: "Search " and the filter's title in lower case, "...".
    QString librarySearchPlaceholder() const;
    // Whether the library search is empty once white space and line breaks are trimmed.
    bool librarySearchIsBlank() const;
    // The category the filter names when the library still has it (the header's share).
    std::optional<PromptCategory> libraryFilterCategory() const;

    // What each sidebar entry holds, counted in one walk of the library.
    struct LibraryCounts {
        int prompts = 0;
        int skills = 0;
        QHash<QString, int> promptsByCategory; // by exact category id
        int count(const LibraryFilter& filter) const;
    };
    LibraryCounts libraryCounts() const;
    int libraryItemCount(const LibraryFilter& filter) const;
    // "1 item", "0 items", "2 items".
    static QString itemCountText(qsizetype count);
    PickerTargetStatus targetStatus() const;
    // The line under the product name: the configuration issue, else the account.
    QString statusLine() const;
    Middle middle() const;
    // Whether a user is signed in and no configuration issue stands.
    bool signedIn() const;

    // The keyboard's selection among `sections` (as they are shown): the listed result with
    // selectedResultID, else the first; none when nothing is listed.
    std::optional<PickerResult> selectedResult(const QList<PickerResultSection>& sections) const;
    // Moves the selection by `delta` results, stopping at the first and the last.
    void moveSelection(const QList<PickerResultSection>& sections, int delta);

    // The actions of the result cards and the library rows; each records the item as the
    // selected prompt or skill first. A card itself inserts when `targetStatus` is ready and
    // copies otherwise.
    void openResult(const PickerResult& result);
    void insertPrompt(const PromptItem& prompt);
    void copyPrompt(const PromptItem& prompt);

    // The two creation actions shared by the footer, the empty states and the library.
    void openNewPromptEditor(PickerPanelRoute returnRoute);
    void openSkillEditor();
    // What the new-prompt editor's two callbacks do: back to where it was opened from, or to
    // the library's prompts with an empty search after a save.
    void editorCancelled();
    void editorSaved();
    // Quit (the footer's and the library's): ends the application, unless a test replaced it.
    void quit();
    std::function<void()> quitAction;

    static constexpr int recentLimit = 8;
    static constexpr int sectionLimit = 6;

private:
    // The last counts and the lists they were counted from (held, so their data cannot be reused
    // by another list while they are compared): a render whose lists did not change reuses them.
    mutable QList<PromptItem> m_countedPrompts;
    mutable QList<SkillItem> m_countedSkills;
    mutable std::optional<LibraryCounts> m_counts;

    // Writes the selection and runs the hub's action on the library's current version of the skill.
    bool actOnSkill(const SkillItem& skill, void (AppState::*action)(const SkillItem&));

    AppState& m_appState;
    Subscription m_querySubscription;
};
