/*
 * Shows the library's results as a list of rows, or an explanation with two creation buttons when
 * there are none, under a search field and an optional feedback card. Typing writes the query into
 * the picker, and the results come back through render, called by the owning view. Render stores
 * the results, the target's readiness and the categories, and the list's callbacks read them by
 * index when they build or update a row. The filter and trimmed query of the last render are kept
 * to decide when the list returns to its top.
 */
#include "UI/Library/LibraryResultsPane.h"

#include "State/AppState.h"
#include "UI/Common/ContentUnavailableView.h"
#include "UI/Common/LazyRowList.h"
#include "UI/Common/MaterialLineEdit.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Library/LibraryRowView.h"
#include "UI/Picker/InsertionFeedbackView.h"
#include "UI/Picker/PickerViewState.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

LibraryResultsPane::LibraryResultsPane(AppState& appState, PickerViewState& picker, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_picker(picker) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The feedback card inset 12 on both sides and 8 below, pushing the search down while shown.
    m_feedbackBox = new QWidget();
    auto* feedbackLayout = new QVBoxLayout(m_feedbackBox);
    feedbackLayout->setContentsMargins(12, 0, 12, 8);
    m_feedback = new InsertionFeedbackView(appState);
    feedbackLayout->addWidget(m_feedback);
    column->addWidget(m_feedbackBox);

    m_search = new MaterialLineEdit(MaterialLineEdit::Style{15, QSize(12, 9), 0.12});
    m_search->setFont(Theme::systemFont(16, QFont::DemiBold, Theme::Design::rounded));
    m_search->setPlaceholderText(picker.librarySearchPlaceholder());
    auto* searchBox = new QVBoxLayout();
    searchBox->setContentsMargins(12, 12, 12, 8);
    searchBox->addWidget(m_search);
    column->addLayout(searchBox);
    // textEdited leaves out text set by code, so render's write to the field does not come back as
    // a new query.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_picker.libraryQuery = text; });

    m_content = new QStackedWidget();
    m_empty = new ContentUnavailableView(QStringLiteral("books.vertical"), QStringLiteral("No library items found"));
    m_newPrompt = new QPushButton(QStringLiteral("New Prompt"));
    m_newSkill = new QPushButton(QStringLiteral("New Skill"));
    for (QPushButton* button : {m_newPrompt, m_newSkill}) {
        button->setFont(Theme::font(Theme::TextStyle::caption, QFont::Medium));
        button->setCursor(Qt::PointingHandCursor);
        m_empty->addAction(button);
    }
    connect(m_newPrompt, &QPushButton::clicked, this, [this] { m_picker.openNewPromptEditor(PickerPanelRoute::library); });
    connect(m_newSkill, &QPushButton::clicked, this, [this] { m_picker.openSkillEditor(); });
    m_content->addWidget(m_empty);

    // Both callbacks take an index into m_results, so the keys given to setRows must have the same
    // order and length as that list.
    m_list = new LazyRowList([this](int index) { return makeRow(index); },
                             [this](QWidget* row, int index) { updateRow(row, index); });
    m_list->setContentMargins(QMargins(12, 0, 12, 18));
    m_list->setSpacing(8);
    auto* heading = new QWidget();
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(2, 0, 2, 2);
    m_headingTitle = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary}, QFont::DemiBold);
    m_headingTitle->setSingleLine();
    headingRow->addWidget(m_headingTitle, 1);
    m_headingScope = new ThemedLabel(QString(), Theme::TextStyle::caption2, {Theme::Role::tertiary});
    headingRow->addWidget(m_headingScope, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setHeader(heading);
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);
}

bool LibraryResultsPane::showsList() const { return m_content->currentWidget() == m_list; }

// The cast passes a null from the list on as null, so callers must check the result.
LibraryRowView* LibraryResultsPane::row(const QString& key) const {
    return qobject_cast<LibraryRowView*>(m_list->rowWidget(key));
}

void LibraryResultsPane::render(const QList<PickerResult>& results) {
    ViewObserver::setVisible(m_feedbackBox, m_appState.lastInsertionResult().has_value());
    // Written back only when the search changed elsewhere, so the caret and selection stay.
    ViewObserver::setText(m_search, m_picker.libraryQuery());
    const QString placeholder = m_picker.librarySearchPlaceholder();
    if (m_search->placeholderText() != placeholder) m_search->setPlaceholderText(placeholder);

    const bool blank = m_picker.librarySearchIsBlank();
    // These three must be stored before setRows, whose callbacks read them. They are taken once a
    // render, so all rows updated from it agree on readiness and category names.
    m_results = results;
    m_ready = m_picker.targetStatus().isReady();
    m_categories = m_appState.categoriesByID();

    if (results.isEmpty()) {
        // A blank search points to a library still to be filled; otherwise the search or filter is
        // named as the thing to change.
        m_empty->setDescription(blank ? QStringLiteral("Your prompts and skills will appear here once they sync.")
                                      : QStringLiteral("Try another search or filter."));
        // Clears the rows too, so the hidden list keeps no keys for results that m_results no
        // longer holds.
        m_list->setRows({});
        if (m_content->currentWidget() != m_empty) m_content->setCurrentWidget(m_empty);
    } else {
        m_headingTitle->setTextIfChanged(m_picker.libraryFilterTitle());
        m_headingScope->setTextIfChanged(blank ? QStringLiteral("Full library") : QStringLiteral("Filtered"));
        // A new filter or search starts the list at its top; any other render keeps the place.
        const LibraryFilter filter = m_picker.libraryFilter();
        // Trimmed, so going from "cat" to "cat " does not move the list.
        const QString query = m_picker.libraryQuery().trimmed();
        if (!(filter == m_shownFilter) || query != m_shownQuery) m_list->scrollToTop();
        QStringList keys;
        keys.reserve(results.size());
        for (const PickerResult& result : results) keys.append(result.id());
        if (m_content->currentWidget() != m_list) m_content->setCurrentWidget(m_list);
        m_list->setRows(keys);
    }
    // Recorded for an empty result too: when a sync later brings items for the same filter and
    // query, that render does not count as a new search. Recording must follow the comparison
    // above, or no change would ever be seen.
    m_shownFilter = m_picker.libraryFilter();
    m_shownQuery = m_picker.libraryQuery().trimmed();
}

// The row gets its item here; readiness and the label are passed only by updateRow.
QWidget* LibraryResultsPane::makeRow(int index) { return new LibraryRowView(m_appState, m_picker, m_results[index]); }

void LibraryResultsPane::updateRow(QWidget* row, int index) {
    const PickerResult& result = m_results[index];
    // A prompt's label is made with the category map, while a skill's needs only the skill.
    const QString label = result.isPrompt() ? LibraryRowView::promptLabel(*result.promptItem(), m_categories)
                                            : LibraryRowView::skillLabel(*result.skillItem());
    // The unchecked cast holds because makeRow creates only LibraryRowView; another row type there
    // would need a check here.
    static_cast<LibraryRowView*>(row)->setContent(result, m_ready, label);
}
