/*
 * Builds the category block once and then keeps it in step with a draft. The controls write to the
 * draft and change nothing on screen themselves; render() reads the draft back and updates texts
 * and visibility. The owner therefore has to call render() for the first state and after each
 * change of the draft. The draft is held by reference and must outlive the widget.
 */
#include "UI/Editors/CategorySection.h"

#include "UI/Common/SmallButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Editors/CategoryPicker.h"
#include "UI/Editors/EditorField.h"
#include "UI/Editors/PromptDraft.h"

#include <QHBoxLayout>

namespace {
const QString newCategoryTitle = QStringLiteral("New Category");
} // namespace

CategorySection::CategorySection(PromptDraft& draft, Look look, QWidget* parent)
    : QWidget(parent), m_draft(draft), m_hideTitle(look.hideTitle) {
    // The stack is installed on this widget, so the parts made below without a parent are adopted
    // by it as they are added.
    QVBoxLayout* layout = makeStack(look.spacing, this);
    auto* heading = new QHBoxLayout();
    heading->addWidget(makeFieldLabel(QStringLiteral("Category")));
    heading->addStretch(1);
    m_toggle = look.smallToggle ? new SmallButton(newCategoryTitle) : new QPushButton(newCategoryTitle);
    heading->addWidget(m_toggle);
    layout->addLayout(heading);
    // Just flips the draft's flag; the form and the button's title follow at the next render().
    connect(m_toggle, &QPushButton::clicked, this, [this] { m_draft.isCreatingCategory = !m_draft.isCreatingCategory(); });

    // The notice's icon and line share a plain container because makeEditorField() takes a single
    // content widget.
    auto* notice = new QWidget();
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(6);
    noticeRow->addWidget(new SymbolView(QStringLiteral("folder.badge.plus"), 13, {Theme::Role::orange}));
    m_emptyLine = new ThemedLabel(look.emptyText, Theme::TextStyle::caption, {Theme::Role::orange});
    noticeRow->addWidget(m_emptyLine, 1);
    m_emptyBox = makeEditorField(notice, look.noticePadding, look.fieldRadius);
    layout->addWidget(m_emptyBox);

    m_picker = new CategoryPicker();
    // Runs for a user's pick, so filling the picker in render() does not write back to the draft.
    m_picker->onChosen = [this](const QString& id) { m_draft.selectedCategoryID = id; };
    m_pickerBox = makeEditorField(m_picker, look.pickerPadding, look.fieldRadius);
    layout->addWidget(m_pickerBox);

    m_form = new NewCategoryForm(draft, look.form);
    m_formBox = makeEditorField(m_form, look.formPadding, look.formRadius);
    layout->addWidget(m_formBox);
}

void CategorySection::render() {
    const QList<PromptCategory> categories = m_draft.categories();
    // The notice and the picker exclude each other: one of them takes the place depending on
    // whether there are categories.
    ViewObserver::setVisible(m_emptyBox, categories.isEmpty());
    ViewObserver::setVisible(m_pickerBox, !categories.isEmpty());
    // Also called with an empty list, so a hidden picker keeps no stale entries.
    m_picker->show(categories, m_draft.selectedCategoryID());
    const QString toggle = m_draft.isCreatingCategory() ? m_hideTitle : newCategoryTitle;
    if (m_toggle->text() != toggle) m_toggle->setText(toggle);
    ViewObserver::setVisible(m_formBox, m_draft.isCreatingCategory());
    // The form is rendered even while its box is hidden, so it is up to date when it opens.
    m_form->render();
}
