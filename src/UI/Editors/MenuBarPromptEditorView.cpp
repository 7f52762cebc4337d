/*
 * Stacks the editor's blocks in a scroll area above a footer that does not scroll, and ties them
 * to one PromptDraft. Input goes one way: the fields and buttons write to the draft or call its
 * methods. Output comes back through the observer, whose callback is render(), which sets the
 * widgets from the draft's current values. The prompt body stands apart, as it is bound directly
 * to the draft's values and render() does not touch it. The widgets must exist before the first
 * render and be gone before the draft is destroyed.
 */
#include "UI/Editors/MenuBarPromptEditorView.h"

#include "State/AppState.h"
#include "UI/Common/CardFrame.h"
#include "UI/Common/DefaultActionKeys.h"
#include "UI/Common/DividerLine.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/RouteHeader.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ThinScrollBar.h"
#include "UI/Editors/CategoryPicker.h"
#include "UI/Editors/EditorField.h"
#include "UI/Editors/NewCategoryForm.h"
#include "UI/Editors/PromptBodyTextView.h"
#include "UI/Editors/VariableChipGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>


MenuBarPromptEditorView::MenuBarPromptEditorView(AppState& appState, std::function<void()> onCancel,
                                                 std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent), m_draft(std::make_unique<PromptDraft>(appState)), m_onCancel(std::move(onCancel)),
      m_onSaved(std::move(onSaved)), m_observer(this, [this] { render(); }) {
    // Runs before the draft is observed and before any widget exists, so the first render already
    // sees the draft as this step leaves it.
    m_draft->takeInitialCategory();

    // The visible pieces hang under the single child m_content, which lets the destructor remove
    // them with one delete.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget();
    outer->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_back = addRouteHeader(column, QStringLiteral("New Prompt"),
                            QStringLiteral("Create and save a prompt without leaving the system tray."));

    // The blocks appear in the order they are added here. The status line is part of the scrolled
    // form, while the footer below goes into the outer column and so stays in view.
    auto* form = new QWidget();
    auto* blocks = new QVBoxLayout(form);
    blocks->setContentsMargins(16, 16, 16, 16);
    blocks->setSpacing(14);
    blocks->addWidget(makeTitleBlock());
    blocks->addWidget(makeCategoryBlock());
    blocks->addWidget(makePromptTextBlock());
    blocks->addWidget(makeVariableBlock());
    blocks->addWidget(makePreviewBlock());
    m_status = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::green});
    m_status->setMaximumLines(3);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    blocks->addWidget(m_status);
    // Takes up spare height, so that a short form stays at the top instead of spreading its blocks
    // apart.
    blocks->addStretch(1);
    m_scroll = clearScrollArea(form);
    // The stretch factor of 1 gives the scroll area the height left over by the header, divider
    // and footer.
    column->addWidget(m_scroll, 1);
    column->addWidget(new DividerLine());

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(14, 14, 14, 14);
    footer->setSpacing(10);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    footer->addWidget(m_cancel);
    m_undo = new QPushButton(QStringLiteral("Undo Optimize"));
    footer->addWidget(m_undo);
    footer->addStretch(1);
    m_save = new ProminentButton(QStringLiteral("Save Prompt"));
    footer->addWidget(m_save);
    column->addLayout(footer);

    // Either callback may be an empty std::function, and calling an empty one throws, hence the
    // test here and in the Cancel handler.
    connect(m_back, &QPushButton::clicked, this, [this] { if (m_onCancel) m_onCancel(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { if (m_onCancel) m_onCancel(); });
    connect(m_undo, &QPushButton::clicked, this, [this] { m_draft->undoOptimize(); });
    connect(m_save, &QPushButton::clicked, this, &MenuBarPromptEditorView::save);
    // The cancel and default actions, wherever the focus is in the editor (a Return typed in
    // the prompt body stays a line break).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Goes through the button's click(), so Escape runs the same handler as a mouse click on Back.
    connect(escape, &QShortcut::activated, m_back, &QPushButton::click);
    // The key does not pass through m_save, so a disabled button would not stop it; save() makes
    // its own check.
    bindDefaultAction(this, [this] { save(); });

    // Observation starts after the widgets are built because render() uses their pointers without
    // a null test. The closing renderNow() gives them their first values without waiting for a
    // change.
    m_observer.observeHub(appState);
    m_observer.observe(m_draft.get());
    m_observer.renderNow();
}

// Members are destroyed before the QWidget base deletes its children. Without the explicit delete,
// m_draft would be gone while the body view and the category form still held references into it.
MenuBarPromptEditorView::~MenuBarPromptEditorView() {
    // The widgets are bound to the draft's values: they go first.
    delete m_content;
}

QWidget* MenuBarPromptEditorView::makeTitleBlock() {
    auto* owner = new QWidget();
    QVBoxLayout* layout = makeStack(7, owner);
    layout->addWidget(makeFieldLabel(QStringLiteral("Title")));
    m_title = makePlainLineEdit(QStringLiteral("e.g. Cold outreach follow-up"), Theme::font(Theme::TextStyle::body, QFont::DemiBold));
    layout->addWidget(makeEditorField(m_title, 11));
    // textEdited fires for the user's typing but not for setText(), so the value render() writes
    // into the field does not come back here as an edit. The variable name field relies on the
    // same thing.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft->title = text; });
    return owner;
}

QWidget* MenuBarPromptEditorView::makeCategoryBlock() {
    // The nested Metrics give the new-category form 10 between field and swatches, 10 of padding
    // in the field, swatches 20 across and 8 between them.
    m_category = new CategorySection(*m_draft, CategorySection::Look{9, true, QStringLiteral("Create a category before saving."),
                                                                     QStringLiteral("Hide"), 14, 11, 10,
                                                                     NewCategoryForm::Metrics{10, 10, 20, 8}, 14, 11});
    return m_category;
}

QWidget* MenuBarPromptEditorView::makePromptTextBlock() {
    auto* owner = new QWidget();
    QVBoxLayout* layout = makeStack(8, owner);
    auto* heading = new QHBoxLayout();
    heading->addWidget(makeFieldLabel(QStringLiteral("Prompt Text")));
    heading->addStretch(1);
    m_optimize = new SmallButton(QStringLiteral("Optimize"));
    heading->addWidget(m_optimize);
    layout->addLayout(heading);
    connect(m_optimize, &QPushButton::clicked, this, [this] { m_draft->optimizePrompt(); });

    // The body gets the draft's own published text, pending insertion and selection, so it needs
    // no connect here and no line in render(). The draft must therefore outlive it.
    m_body = new PromptBodyTextView(m_draft->text, &m_draft->pendingInsertion, &m_draft->promptSelectionRange);
    m_body->setAccessibleName(QStringLiteral("Prompt Text"));
    m_body->setMinimumHeight(145);
    // Fixes both the least and the greatest height, so a long prompt scrolls inside the body
    // rather than stretching the form.
    m_body->setFixedHeight(145);
    // No padding from the field, because the body view sets its own inset as the document margin.
    layout->addWidget(makeEditorField(m_body, 0));
    return owner;
}

QWidget* MenuBarPromptEditorView::makeVariableBlock() {
    auto* owner = new QWidget();
    QVBoxLayout* layout = makeStack(8, owner);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    m_variableName = makePlainLineEdit(QStringLiteral("Variable name"), Theme::font(Theme::TextStyle::body));
    row->addWidget(makeEditorField(m_variableName, 10), 1);
    m_insert = new QPushButton(QStringLiteral("Insert"));
    row->addWidget(m_insert);
    layout->addLayout(row);
    connect(m_variableName, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft->variableName = text; });
    connect(m_insert, &QPushButton::clicked, this, [this] { m_draft->insertVariable(); });

    // The hint and the chip grid both stay in the layout; render() shows one and hides the other.
    m_variableHint = new ThemedLabel(QStringLiteral("Use {{variable}} to create dynamic fields."), Theme::TextStyle::caption,
                                     {Theme::Role::secondary});
    layout->addWidget(m_variableHint);
    m_chips = new VariableChipGrid(8, 5, chipLimit);
    layout->addWidget(m_chips);
    return owner;
}

QWidget* MenuBarPromptEditorView::makePreviewBlock() {
    auto* owner = new QWidget();
    QVBoxLayout* layout = makeStack(8, owner);
    layout->addWidget(makeFieldLabel(QStringLiteral("Preview")));
    m_preview = new ThemedLabel(QString(), Theme::font(Theme::TextStyle::caption, -1, Theme::Design::monospaced));
    m_preview->setMaximumLines(5);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the Ignored policy the label's width hint does not count, so a long unbroken line in
    // the prompt cannot force the panel wider.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(makeEditorField(m_preview, 11));
    return owner;
}

// Defined here because the header only forward-declares ProminentButton, and converting the
// pointer to its base needs the full type.
QPushButton* MenuBarPromptEditorView::saveButton() const { return m_save; }

QStringList MenuBarPromptEditorView::chipNames() const { return m_chips->names(); }
QWidget* MenuBarPromptEditorView::newCategoryForm() const { return m_category->formBox(); }
QLineEdit* MenuBarPromptEditorView::categoryNameField() const { return m_category->form()->nameField(); }
const QList<ColorSwatchButton*>& MenuBarPromptEditorView::swatches() const { return m_category->form()->swatches(); }
QPushButton* MenuBarPromptEditorView::createCategoryButton() const { return m_category->form()->createButton(); }

// A widget gets a show event each time it reappears. m_appeared lets the steps below run on the
// first one only, so coming back to the editor neither repeats the category steps nor pulls the
// focus to the title again.
void MenuBarPromptEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(m_appeared, true)) return;
    m_draft->fillEmptyCategory();
    m_draft->followCategoryList();
    // The focus is set on a later turn of the event loop, after this show event has been handled.
    // The QPointer covers a title field deleted in the meantime.
    QPointer<QLineEdit> title(m_title);
    QMetaObject::invokeMethod(this, [title] { if (title) title->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

// Shared by the Save button and the Return key. The check makes a key press do nothing while the
// draft cannot be saved.
void MenuBarPromptEditorView::save() {
    if (!m_draft->canSave()) return;
    m_draft->savePrompt(m_onSaved);
}

// Sets the widgets from the draft in one pass, whichever value changed, so it can run at any time
// and any number of times.
void MenuBarPromptEditorView::render() {
    PromptDraft& d = *m_draft;
    ViewObserver::setText(m_title, d.title());
    m_category->render();

    m_optimize->setText(d.isOptimizing() ? QStringLiteral("Optimizing...") : QStringLiteral("Optimize"));
    ViewObserver::setEnabled(m_optimize, d.canOptimize());

    ViewObserver::setText(m_variableName, d.variableName());
    ViewObserver::setEnabled(m_insert, d.canInsertVariable());
    // show() both updates the chips and tells whether there are any, so it has to run before the
    // two visibility lines that use its answer.
    const bool hasChips = m_chips->show(d.variables());
    ViewObserver::setVisible(m_variableHint, !hasChips);
    ViewObserver::setVisible(m_chips, hasChips);

    const QString& body = d.text();
    if (body.isEmpty()) {
        // One label serves as placeholder and as preview, so each branch must set the tint as well
        // as the text; otherwise the colour of the other state would remain.
        m_preview->setTint({Theme::Role::secondary});
        m_preview->setTextIfChanged(QStringLiteral("Your prompt preview will appear here."));
    } else {
        m_preview->setTint({Theme::Role::primary});
        // Keeps the label from laying out a huge prompt: of a body of 5000 units it gets the first
        // 2000, and a shorter body whole.
        m_preview->setTextIfChanged(body.left(previewLimit));
    }

    showStatusMessage(m_status, d.statusMessage());

    // Tests for a stored value, not for a non-empty one, so an earlier text that was empty can
    // still be brought back.
    ViewObserver::setVisible(m_undo, d.previousText().has_value());
    m_save->setText(d.isSaving() ? QStringLiteral("Saving...") : QStringLiteral("Save Prompt"));
    // The two captions differ in width, so the footer layout is told to ask for the button's size
    // again.
    m_save->updateGeometry();
    ViewObserver::setEnabled(m_save, d.canSave());
}
