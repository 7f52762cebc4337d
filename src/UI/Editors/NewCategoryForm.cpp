/*
 * Builds the name field, the swatches and Create, and joins them to the draft in both directions.
 * Input is written to the draft at once, and render() reads it back. The form keeps no copy of the
 * name or the chosen colour, so the draft must outlive it.
 */
#include "UI/Editors/NewCategoryForm.h"

#include "UI/Common/ViewObserver.h"
#include "UI/Editors/ColorSwatchButton.h"
#include "UI/Editors/EditorField.h"
#include "UI/Editors/PromptDraft.h"

#include <QHBoxLayout>
#include <QPushButton>

NewCategoryForm::NewCategoryForm(PromptDraft& draft, Metrics metrics, QWidget* parent) : QWidget(parent), m_draft(draft) {
    QVBoxLayout* layout = makeStack(metrics.spacing, this);
    m_name = makePlainLineEdit(QStringLiteral("Category name"), Theme::font(Theme::TextStyle::body));
    layout->addWidget(makeEditorField(m_name, metrics.fieldPadding));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft.newCategoryName = text; });
    auto* swatchRow = new QHBoxLayout();
    swatchRow->setSpacing(metrics.swatchSpacing);
    for (const CategoryColor& color : CategoryColor::all()) {
        auto* swatch = new ColorSwatchButton(color, metrics.swatchDiameter);
        m_swatches.append(swatch);
        swatchRow->addWidget(swatch);
        // Captures a copy of the colour's value, since the loop variable is gone by the time of a
        // click. The ring itself is updated by render().
        connect(swatch, &QAbstractButton::clicked, this, [this, value = color.value] { m_draft.selectedCategoryColor = value; });
    }
    swatchRow->addStretch(1);
    m_create = new QPushButton(QStringLiteral("Create"));
    swatchRow->addWidget(m_create);
    layout->addLayout(swatchRow);
    connect(m_create, &QPushButton::clicked, this, [this] { m_draft.createCategory(); });
}

void NewCategoryForm::render() {
    ViewObserver::setText(m_name, m_draft.newCategoryName());
    // Compares by value, so a chosen colour outside the palette leaves no swatch ringed.
    for (ColorSwatchButton* swatch : std::as_const(m_swatches))
        swatch->setChosen(swatch->categoryColor().value == m_draft.selectedCategoryColor());
    ViewObserver::setEnabled(m_create, m_draft.canCreateCategory());
}
