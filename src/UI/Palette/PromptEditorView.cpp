/*
 * Builds the editor's two columns once and then keeps them in step with a PromptDraft. Typing and
 * clicks go from the widgets to the draft; a change in the draft or the hub comes back through
 * m_observer, which calls render() to set texts, enabled states and visibility again. The body
 * view works on the draft's text directly, so render() only reads that text for the preview. The
 * first show completes the setup with the category and the focus, and a successful save or Cancel
 * ends in m_close.
 */
#include "UI/Palette/PromptEditorView.h"

#include "State/AppState.h"
#include "UI/Common/CardFrame.h"
#include "UI/Common/DefaultActionKeys.h"
#include "UI/Common/DividerLine.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/CategoryPicker.h"
#include "UI/Editors/CategorySection.h"
#include "UI/Editors/EditorField.h"
#include "UI/Editors/NewCategoryForm.h"
#include "UI/Editors/PromptBodyTextView.h"
#include "UI/Editors/VariableChipGrid.h"
#include "UI/Palette/PromptEditorController.h"
#include "UI/Palette/SelectableTextView.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>

namespace {
// The field background of this editor: corner radius 16, white edge at 12 %.
constexpr qreal fieldRadius = 16;
constexpr qreal fieldStroke = 0.12;
// The two minimum widths and the 1 pixel handle need 520 + 280 + 1 = 801, which fits in the
// editor's smallest width of 820.
constexpr int formMinimumWidth = 520;
constexpr int formIdealWidth = 620;
constexpr int inspectorMinimumWidth = 280;
constexpr int inspectorIdealWidth = 320;
constexpr int inspectorMaximumWidth = 360;
constexpr int bodyMinimumHeight = 260;
constexpr qreal largeTitleSize = 26;

// Fixes the radius and the edge for the fields of this editor, so that callers choose just the
// padding.
CardFrame* field(QWidget* content, int padding) { return makeEditorField(content, padding, fieldRadius, fieldStroke); }
} // namespace

PromptEditorView::PromptEditorView(AppState& appState, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_draft(std::make_unique<PromptDraft>(appState)), m_close(std::move(close)),
      m_observer(this, [this] { render(); }) {
    // From here on m_close can be called without a test, as cancel() does.
    if (!m_close) m_close = [] { PromptEditorController::shared().close(); };
    setMinimumSize(smallestSize);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_columns = new QSplitter(Qt::Horizontal);
    // A column dragged to its minimum width stops there instead of being hidden.
    m_columns->setChildrenCollapsible(false);
    m_columns->setHandleWidth(1);
    m_columns->addWidget(makeFormColumn());
    m_columns->addWidget(makeInspector());
    // When the window grows, the added width goes to the form; the inspector keeps its own.
    m_columns->setStretchFactor(0, 1);
    m_columns->setStretchFactor(1, 0);
    m_columns->setSizes({formIdealWidth, inspectorIdealWidth});
    outer->addWidget(m_columns);

    // The default action: Create Prompt while it can (a Return typed in the body stays a line break).
    bindDefaultAction(this, [this] { save(); }, Qt::WidgetWithChildrenShortcut);

    // Observing starts after both columns are built, because render() uses their widgets without
    // null checks. renderNow() then gives them their first values.
    m_observer.observeHub(appState);
    m_observer.observe(m_draft.get());
    m_observer.renderNow();
}

// Members are destroyed before the QWidget base deletes its children. Without the explicit delete,
// the fields would therefore outlive m_draft for a moment.
PromptEditorView::~PromptEditorView() {
    // The widgets are bound to the draft's values: they go first.
    delete m_columns;
}

QWidget* PromptEditorView::makeFormColumn() {
    auto* column = new QWidget();
    column->setMinimumWidth(formMinimumWidth);
    QVBoxLayout* outer = makeStack(0, column);

    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The form follows the viewport's width, so it scrolls only up and down and long lines have to
    // wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the form stay unfilled, so that the wash drawn in paintEvent() shows
    // through them.
    scroll->viewport()->setAutoFillBackground(false);
    auto* form = new QWidget();
    form->setAutoFillBackground(false);
    QVBoxLayout* blocks = makeStack(18, form);
    blocks->setContentsMargins(28, 28, 28, 18);

    QVBoxLayout* header = makeStack(8);
    header->addWidget(new ThemedLabel(QStringLiteral("New Prompt"), Theme::systemFont(largeTitleSize, QFont::Bold), {Theme::Role::primary}));
    auto* subtitle = new ThemedLabel(QStringLiteral("Create a reusable Kestavine prompt with variables, categories, and AI optimization."),
                                     Theme::TextStyle::body, {Theme::Role::secondary});
    subtitle->setWordWrap(true);
    header->addWidget(subtitle);
    blocks->addLayout(header);

    QVBoxLayout* titleBlock = makeStack(8);
    titleBlock->addWidget(makeFieldLabel(QStringLiteral("Title")));
    m_title = makePlainLineEdit(QStringLiteral("e.g. Cold outreach follow-up"), Theme::font(Theme::TextStyle::title2, QFont::DemiBold));
    m_title->setAccessibleName(QStringLiteral("Title"));
    titleBlock->addWidget(field(m_title, 14));
    // textEdited fires for typing but not for setText(), so a title written by render() does not
    // come back here as an edit.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft->title = text; });
    blocks->addLayout(titleBlock);

    m_category = new CategorySection(*m_draft, CategorySection::Look{10, false,
                                                                     QStringLiteral("Create a category before saving your first prompt."),
                                                                     QStringLiteral("Hide New Category"), fieldRadius, 12, 12,
                                                                     NewCategoryForm::Metrics{12, 12, 24, 10}, 18, 12});
    blocks->addWidget(m_category);
    blocks->addWidget(makePromptTextBlock());
    blocks->addWidget(makeVariableRow());
    m_status = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::green});
    m_status->setMaximumLines(3);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    blocks->addWidget(m_status);
    // Takes up spare height, so that the blocks stay together at the top of a tall window.
    blocks->addStretch(1);
    scroll->setWidget(form);
    // Needed again at this point: QScrollArea::setWidget() turns the form's background fill on,
    // which would cover the wash.
    form->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    // Outside the scroll area, so Cancel and Create Prompt stay in view however far the form is
    // scrolled.
    outer->addWidget(makeFooter());
    return column;
}

QWidget* PromptEditorView::makePromptTextBlock() {
    auto* owner = new QWidget();
    QVBoxLayout* layout = makeStack(8, owner);
    auto* heading = new QHBoxLayout();
    heading->addWidget(makeFieldLabel(QStringLiteral("Prompt Text")));
    heading->addStretch(1);
    m_optimize = new QPushButton(QStringLiteral("Optimize with AI"));
    heading->addWidget(m_optimize);
    layout->addLayout(heading);
    connect(m_optimize, &QPushButton::clicked, this, [this] { m_draft->optimizePrompt(); });

    // No selection binding: a variable reaches the body as an insertion command.
    m_body = new PromptBodyTextView(m_draft->text, &m_draft->pendingInsertion, nullptr);
    m_body->setAccessibleName(QStringLiteral("Prompt Text"));
    m_body->setMinimumHeight(bodyMinimumHeight);
    layout->addWidget(field(m_body, 0), 1);
    return owner;
}

QWidget* PromptEditorView::makeVariableRow() {
    auto* owner = new QWidget();
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_variableName = makePlainLineEdit(QStringLiteral("Variable name"), Theme::font(Theme::TextStyle::body));
    m_variableName->setAccessibleName(QStringLiteral("Variable name"));
    row->addWidget(field(m_variableName, 11), 1);
    m_insertVariable = new QPushButton(QStringLiteral("Insert Variable"));
    row->addWidget(m_insertVariable);
    m_undo = new QPushButton(QStringLiteral("Undo Optimize"));
    row->addWidget(m_undo);
    // The draft gets the name as it is typed, so the button's handler passes no argument, and
    // render() can enable the button from the draft alone.
    connect(m_variableName, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft->variableName = text; });
    connect(m_insertVariable, &QPushButton::clicked, this, [this] { m_draft->insertVariableByCommand(); });
    // The button is visible only while the draft holds a previous text, which render() checks.
    connect(m_undo, &QPushButton::clicked, this, [this] { m_draft->undoOptimize(); });
    return owner;
}

QWidget* PromptEditorView::makeFooter() {
    auto* footer = new QWidget();
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(28, 10, 28, 24);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    row->addWidget(m_cancel);
    row->addStretch(1);
    m_save = new ProminentButton(QStringLiteral("Create Prompt"));
    row->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, &PromptEditorView::cancel);
    // The click and the default action share save(), so one test there covers both.
    connect(m_save, &QPushButton::clicked, this, &PromptEditorView::save);
    return footer;
}

QWidget* PromptEditorView::makeInspector() {
    CardFrame::Style style;
    style.radius = 0;
    style.material = Theme::Material::ultraThin;
    auto* inspector = new CardFrame(style);
    inspector->setMinimumWidth(inspectorMinimumWidth);
    // Dragging the handle cannot widen the inspector past this; the rest of a wide window belongs
    // to the form.
    inspector->setMaximumWidth(inspectorMaximumWidth);
    QVBoxLayout* column = makeStack(18, inspector, 24);

    QVBoxLayout* variables = makeStack(8);
    variables->addWidget(new ThemedLabel(QStringLiteral("Variables"), Theme::TextStyle::headline, {Theme::Role::primary}));
    // The grid starts empty. render() hands it the draft's variables and shows m_variableHint in
    // its place when there are none.
    m_chips = new VariableChipGrid(9, 6, chipLimit);
    variables->addWidget(m_chips);
    m_variableHint = new ThemedLabel(QStringLiteral("Use {{variable}} in the prompt text to create dynamic fields."),
                                     Theme::TextStyle::caption, {Theme::Role::secondary});
    m_variableHint->setMaximumLines(3);
    variables->addWidget(m_variableHint);
    column->addLayout(variables);
    column->addWidget(new DividerLine());

    QVBoxLayout* preview = makeStack(8);
    preview->addWidget(new ThemedLabel(QStringLiteral("Preview"), Theme::TextStyle::headline, {Theme::Role::primary}));
    m_preview = new SelectableTextView(Theme::font(Theme::TextStyle::body, -1, Theme::Design::monospaced));
    m_preview->setAccessibleName(QStringLiteral("Preview"));
    // The preview takes the height that the variables above leave over.
    preview->addWidget(m_preview, 1);
    column->addLayout(preview, 1);
    return inspector;
}

// Defined here and not in the header, which only declares ProminentButton: turning it into a
// QPushButton pointer needs the full type. The accessors below need CategorySection and
// VariableChipGrid in the same way.
QPushButton* PromptEditorView::saveButton() const { return m_save; }
QPushButton* PromptEditorView::newCategoryButton() const { return m_category->toggleButton(); }
QWidget* PromptEditorView::emptyCategoriesNotice() const { return m_category->emptyNotice(); }
ThemedLabel* PromptEditorView::emptyCategoriesLine() const { return m_category->emptyLine(); }
QComboBox* PromptEditorView::categoryPicker() const { return m_category->picker(); }
QWidget* PromptEditorView::newCategoryForm() const { return m_category->formBox(); }
NewCategoryForm* PromptEditorView::categoryForm() const { return m_category->form(); }
QStringList PromptEditorView::chipNames() const { return m_chips->names(); }

void PromptEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show goes on. A window hidden and shown again keeps its category and does not
    // pull the focus back to the title.
    if (std::exchange(m_appeared, true)) return;
    m_draft->fillEmptyCategory();
    m_draft->followCategoryList();
    QPointer<QLineEdit> title(m_title);
    // Queued, so the focus is set from the event loop after this show event has been handled. The
    // guarded pointer covers a title field deleted in the meantime.
    QMetaObject::invokeMethod(this, [title] { if (title) title->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void PromptEditorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area(rect());
    // The wash is see-through, so the window colour has to be laid down first.
    painter.fillRect(area, Theme::color(palette(), Theme::Role::window));
    QLinearGradient wash(area.topLeft(), area.bottomRight());
    wash.setColorAt(0, Theme::color(palette(), Theme::Role::cyan, 0.09));
    // Both tints fade out towards the middle of the diagonal: cyan comes from the top left corner,
    // mint from the bottom right, and at the halfway point the window colour shows alone.
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, Theme::color(palette(), Theme::Role::mint, 0.08));
    painter.fillRect(area, wash);
}

void PromptEditorView::save() {
    // The default action can arrive while the button is disabled, for instance with an incomplete
    // draft, and must then do nothing.
    if (!m_draft->canSave()) return;
    // The draft outlives neither this view nor its window: a save that ends after them closes nothing.
    QPointer<PromptEditorView> self(this);
    m_draft->savePrompt([self] {
        if (self && self->m_close) self->m_close();
    });
}

// Closes at once, without asking and without saving the draft.
void PromptEditorView::cancel() { m_close(); }

// Runs after changes in the hub or the draft, so it derives each state afresh and must stay fit
// for repeated calls. Nothing here depends on what the previous run showed.
void PromptEditorView::render() {
    PromptDraft& d = *m_draft;
    ViewObserver::setText(m_title, d.title());

    m_category->render();

    // The label follows the running state and the enabled state follows canOptimize(), so the two
    // are set separately.
    m_optimize->setText(d.isOptimizing() ? QStringLiteral("Optimizing...") : QStringLiteral("Optimize with AI"));
    ViewObserver::setEnabled(m_optimize, d.canOptimize());
    ViewObserver::setText(m_variableName, d.variableName());
    ViewObserver::setEnabled(m_insertVariable, d.canInsertVariable());
    ViewObserver::setVisible(m_undo, d.previousText().has_value());
    showStatusMessage(m_status, d.statusMessage());

    m_save->setText(d.isSaving() ? QStringLiteral("Saving...") : QStringLiteral("Create Prompt"));
    // The two labels differ in length, so the layout is told to ask for the button's size again.
    m_save->updateGeometry();
    ViewObserver::setEnabled(m_save, d.canSave());

    // show() both fills the grid and tells whether it has chips. That one answer picks the grid or
    // the hint, so they are never both visible.
    const bool hasChips = m_chips->show(d.variables());
    ViewObserver::setVisible(m_chips, hasChips);
    ViewObserver::setVisible(m_variableHint, !hasChips);
    const QString& body = d.text();
    // Only a body without any characters gets the placeholder; one of spaces alone is shown as it
    // is. Otherwise the preview is the raw text, so {{name}} appears unfilled.
    if (body.isEmpty()) {
        m_preview->setTint({Theme::Role::secondary});
        m_preview->setTextIfChanged(QStringLiteral("Your prompt preview will appear here."));
    } else {
        m_preview->setTint({Theme::Role::primary});
        m_preview->setTextIfChanged(body);
    }
}
