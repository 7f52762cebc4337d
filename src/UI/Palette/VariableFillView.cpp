/*
 * Shows a form with one field per template variable beside a preview of the filled text. A
 * keystroke goes to the palette state, which holds the values; the observer is given render(),
 * which reads them back into the fields and the preview. The view itself stores only the prompt
 * and its widgets. The field widgets are built anew only when the prompt's variables change.
 */
#include "UI/Palette/VariableFillView.h"

#include "State/AppState.h"
#include "UI/Common/DefaultActionKeys.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/EditorField.h"
#include "UI/Palette/PaletteViewState.h"
#include "UI/Palette/SelectableTextView.h"
#include "Utilities/PromptTemplateParser.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>

#include <limits>

VariableFillView::VariableFillView(PaletteViewState& palette, PromptItem prompt, QWidget* parent)
    : QWidget(parent), m_palette(palette), m_prompt(std::move(prompt)), m_observer(this, [this] { render(); }) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal);
    // Keeps either pane from being dragged down to nothing.
    m_split->setChildrenCollapsible(false);
    outer->addWidget(m_split);

    auto* form = new QWidget();
    QVBoxLayout* column = makeStack(16, form, 20);
    column->addWidget(new ThemedLabel(QStringLiteral("Fill Variables"), Theme::TextStyle::title3, {Theme::Role::primary}, QFont::DemiBold));
    m_title = new ThemedLabel(QString(), Theme::TextStyle::headline, {Theme::Role::secondary});
    m_title->setSingleLine();
    column->addWidget(m_title);
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    m_fieldsBox = new QWidget();
    m_fieldsBox->setAutoFillBackground(false);
    m_fieldsColumn = makeStack(14, m_fieldsBox);
    // The stretch goes in first and stays last: buildFields() inserts the entries in front of it,
    // so few fields gather at the top instead of spreading out.
    m_fieldsColumn->addStretch(1);
    scroll->setWidget(m_fieldsBox);
    // Needed a second time, because QScrollArea::setWidget() turns the widget's autoFillBackground
    // on.
    m_fieldsBox->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout();
    m_back = new QPushButton(QStringLiteral("Back"));
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    m_continue = new ProminentButton(QStringLiteral("Continue"));
    buttons->addWidget(m_continue);
    column->addLayout(buttons);
    m_split->addWidget(form);

    auto* previewPane = new QWidget();
    QVBoxLayout* previewColumn = makeStack(12, previewPane, 20);
    previewColumn->addWidget(new ThemedLabel(QStringLiteral("Preview"), Theme::TextStyle::headline, {Theme::Role::primary}));
    m_preview = new SelectableTextView(Theme::font(Theme::TextStyle::body, -1, Theme::Design::monospaced));
    m_preview->setAccessibleName(QStringLiteral("Preview"));
    previewColumn->addWidget(m_preview, 1);
    m_split->addWidget(previewPane);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 1);

    connect(m_back, &QPushButton::clicked, this, [this] { m_palette.back(); });
    connect(m_continue, &QPushButton::clicked, this, [this] { m_palette.confirm(); });
    // The default action, from anywhere in the form.
    bindDefaultAction(this, [this] { m_continue->click(); }, Qt::WidgetWithChildrenShortcut);

    // The fields must exist before the first render, which fills them from the palette's values.
    buildFields();
    m_observer.observeHub(palette.appState());
    m_observer.renderNow();
}

VariableFillView::~VariableFillView() = default;

void VariableFillView::setPrompt(PromptItem prompt) {
    // Compared before the move below replaces m_prompt. With equal variables the line edits
    // survive, and with them focus and cursor; a new title or other wording then needs only
    // render().
    const bool sameNames = PromptTemplateParser::variables(prompt.text) == PromptTemplateParser::variables(m_prompt.text);
    m_prompt = std::move(prompt);
    if (!sameNames) buildFields();
    render();
}

void VariableFillView::buildFields() {
    // Each field's parent is its entry widget, so deleting that takes the label and the field
    // along and removes the entry from the column. Only the stretch is left, which is why
    // insertion starts at 0 again: three variables land at 0, 1 and 2, and the stretch ends up at
    // 3.
    for (QLineEdit* field : std::as_const(m_fields)) delete field->parentWidget();
    m_fields.clear();
    m_names.clear();
    int at = 0;
    for (const VariableToken& token : PromptTemplateParser::variables(m_prompt.text)) {
        const QString name = token.name;
        auto* entry = new QWidget();
        QVBoxLayout* stack = makeStack(6, entry);
        auto* label = makeFieldLabel(name);
        label->setSingleLine(Qt::ElideMiddle);
        stack->addWidget(label);
        auto* field = new QLineEdit();
        field->setPlaceholderText(QStringLiteral("Value for ") + name);
        field->setAccessibleName(name);
        // A value may be long (a pasted document): no cut at Qt's default of 32767.
        field->setMaxLength(std::numeric_limits<int>::max());
        stack->addWidget(field);
        // textEdited fires for the user's typing but not for setText(), so the values render()
        // writes are not sent back as edits. The name is captured by value because the token ends
        // with the loop.
        connect(field, &QLineEdit::textEdited, this, [this, name](const QString& text) { m_palette.setVariableValue(name, text); });
        m_fieldsColumn->insertWidget(at++, entry);
        m_fields.insert(name, field);
        m_names.append(name);
    }
}

// The hash has no fixed order, which does no harm here since each field is looked up by its own
// name; the visible order comes from the column and m_names.
void VariableFillView::render() {
    m_title->setTextIfChanged(m_prompt.title);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) ViewObserver::setText(it.value(), m_palette.variableValue(it.key()));
    m_preview->setTextIfChanged(m_palette.filledText(m_prompt));
}
