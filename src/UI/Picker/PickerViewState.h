#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"
#include "UI/Picker/LibraryFilter.h"
#include "UI/Picker/PickerPanelRoute.h"
#include "UI/Picker/PickerResult.h"
#include "UI/Picker/PickerResultSection.h"
#include "UI/Picker/PickerTargetStatus.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QCoroTask>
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

    // Derived values.
    QList<PickerResultSection> resultSections() const;
    QList<PickerResult> recentPickerResults() const;
    bool hasResults() const;
    QList<PickerResult> libraryResults() const;
    QString libraryFilterTitle() const;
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
    // Inserts the text as written: placeholders stay, no variable form.
    void insertPromptAsWritten(const PromptItem& prompt);
    void insertSkill(const SkillItem& skill);
    void copySkill(const SkillItem& skill);
    bool shareResult(const PickerResult& result);

    // Quit of the footer and the library: ends the application (tests put their own in).
    static void quit();
    static std::function<void()>& quitAction();

    // The two creation actions shared by the footer, the empty states and the library.
    void openNewPromptEditor(PickerPanelRoute returnRoute);
    void openSkillEditor();
    // What the new-prompt editor's two callbacks do: back to where it was opened from, or to
    // the library's prompts with an empty search after a save.
    void editorCancelled();
    void editorSaved();

    static constexpr int recentLimit = 8;
    static constexpr int sectionLimit = 6;

private:
    AppState& m_appState;
    Subscription m_querySubscription;
};
