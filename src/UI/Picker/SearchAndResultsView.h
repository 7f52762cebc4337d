#pragma once

#include "UI/Common/ViewObserver.h"
#include "UI/Picker/PickerResultSection.h"

#include <QHash>

#include <memory>
#include <QWidget>

class AppState;
class EmptyLibraryStateView;
class InsertionFeedbackView;
class PickerResultRow;
class PickerSectionHeader;
class PickerViewState;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The results of the picker route: the outcome of the last insert, copy or share, then the
// sections of results (a header, then one card per result) in a scrolling list, or the empty
// state. Cards are kept by their result's id and reused across renders, so a refresh that
// changes nothing moves nothing, and the selection and the scroll position stay; only the
// cards shown (at most 12) exist. Up and Down move the keyboard's selection, Return and Enter
// run the selected card's own action, while the list shows.
class SearchAndResultsView final : public QWidget {
    Q_OBJECT
public:
    SearchAndResultsView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);
    ~SearchAndResultsView() override;

    InsertionFeedbackView* feedbackView() const { return m_feedback; }
    EmptyLibraryStateView* emptyState() const { return m_empty; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Whether the list (not the empty state) shows.
    bool showsList() const;
    // The cards and headers as laid out, top to bottom.
    QList<PickerResultRow*> rows() const;
    QList<PickerSectionHeader*> headers() const;
    PickerResultRow* row(const QString& resultID) const { return m_rows.value(resultID); }
    // What the last render listed.
    const QList<PickerResultSection>& shownSections() const { return m_sections; }
    // How many cards were ever made (they are reused, not remade).
    int cardsMade() const { return m_cardsMade; }

private:
    void render();
    void runSelected();
    void moveSelection(int delta);
    PickerResultRow* takeRow(const QString& id);
    PickerSectionHeader* takeHeader(const QString& id);
    void arrange(const QList<QWidget*>& order);
    void revealSelection(PickerResultRow* row);
    // The sections again when what they are made of is what it was (most announcements of the
    // hub concern something else): the same lists of the store, search text, recents, filter
    // and sync state give the same sections.
    const QList<PickerResultSection>& currentSections();
    struct SectionInputs;

    AppState& m_appState;
    PickerViewState& m_picker;
    QWidget* m_feedbackBox = nullptr;
    InsertionFeedbackView* m_feedback = nullptr;
    QStackedWidget* m_body = nullptr;
    EmptyLibraryStateView* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<PickerResultSection> m_sections;
    std::unique_ptr<SectionInputs> m_sectionInputs;
    QHash<QString, PickerResultRow*> m_rows;
    QList<PickerResultRow*> m_spareRows;
    QHash<QString, PickerSectionHeader*> m_headers;
    QList<QWidget*> m_order;
    QString m_selectedID;
    int m_cardsMade = 0;
    ViewObserver m_observer;
};
