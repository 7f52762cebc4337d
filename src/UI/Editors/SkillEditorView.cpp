/*
 * Builds the skill form and keeps it in step with a SkillDraft that it owns. Input flows from the
 * widgets into the draft, and the observer then calls render(), which writes the draft's values
 * back to the name field, labels, preview and button. The instructions editor is bound directly to
 * the draft's text and is therefore absent from render(). Saving goes through the draft, and
 * success closes the surrounding window.
 */
#include "UI/Editors/SkillEditorView.h"

#include "State/AppState.h"
#include "UI/Common/CardFrame.h"
#include "UI/Common/DividerLine.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/BoundTextEdit.h"
#include "UI/Editors/EditorField.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>


// An empty chooser is replaced by the file dialog, so importFile() can call m_chooseFile without a
// test.
SkillEditorView::SkillEditorView(AppState& appState, FileChooser chooseFile, QWidget* parent)
    : QWidget(parent), m_draft(std::make_unique<SkillDraft>(appState)), m_appState(&appState),
      m_chooseFile(chooseFile ? std::move(chooseFile) : FileChooser(&SkillEditorView::chooseWithDialog)),
      m_observer(this, [this] { render(); }) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* outer = makeStack(0, this);
    // One parent for the whole form lets the destructor remove the widgets in a single step.
    m_content = new QWidget();
    outer->addWidget(m_content);
    QVBoxLayout* column = makeStack(0, m_content);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(22, 22, 22, 22);
    header->setSpacing(14);
    CardFrame::Style badgeStyle;
    badgeStyle.radius = 14;
    badgeStyle.material = Theme::Material::regular;
    auto* badge = new CardFrame(badgeStyle);
    badge->setFixedSize(42, 42);
    auto* badgeLayout = makeStack(0, badge);
    badgeLayout->addWidget(new SymbolView(QStringLiteral("wand.and.stars.inverse"), 26, {Theme::Role::primary}), 0, Qt::AlignCenter);
    header->addWidget(badge, 0, Qt::AlignVCenter);
    QVBoxLayout* titles = makeStack(4);
    titles->addWidget(new ThemedLabel(QStringLiteral("New Skill"), Theme::TextStyle::title2, {Theme::Role::primary}, QFont::DemiBold));
    titles->addWidget(new ThemedLabel(
        QStringLiteral("Save reusable instructions for Claude, ChatGPT, Codex, Antigravity, or any focused text field."),
        Theme::TextStyle::callout, {Theme::Role::secondary}));
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addWidget(new DividerLine());

    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(makeEditorPane());
    split->addWidget(makeInspectorPane());
    // Extra width goes to the editor pane while the inspector keeps its size. The starting sizes
    // 580 and 320 add up to 900, the width the controller gives the window.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({580, 320});
    column->addWidget(split, 1);
    column->addWidget(new DividerLine());

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(18, 18, 18, 18);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    footer->addWidget(m_cancel);
    footer->addStretch(1);
    m_create = new ProminentButton(QStringLiteral("Create Skill"));
    footer->addWidget(m_create);
    column->addLayout(footer);

    connect(m_cancel, &QPushButton::clicked, this, &SkillEditorView::closeWindow);
    connect(m_create, &QPushButton::clicked, this, &SkillEditorView::save);
    // Qt reports the main Return key and the keypad's Enter as different keys, so each gets a
    // shortcut. Shortcuts do not pass through the create button and work even when it is disabled,
    // which is why save() tests canSave() itself.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, &SkillEditorView::save);
    }

    m_observer.observe(m_draft.get());
    // The first render fills the labels that were built empty. It must follow the construction of
    // both panes and the footer, because render() uses their widgets without null checks.
    m_observer.renderNow();
}

// C++ destroys the members before the QWidget base deletes its children. Without the explicit
// delete, the instructions editor would for a moment outlive the draft value it refers to.
SkillEditorView::~SkillEditorView() {
    // The widgets are bound to the draft's values: they go first.
    delete m_content;
}

QWidget* SkillEditorView::makeEditorPane() {
    auto* pane = new QWidget();
    pane->setMinimumWidth(470);
    QVBoxLayout* layout = makeStack(18, pane, 22);

    QVBoxLayout* name = makeStack(8);
    name->addWidget(makeFieldLabel(QStringLiteral("Skill Name")));
    m_name = new QLineEdit();
    m_name->setPlaceholderText(QStringLiteral("Example: Senior Swift Code Reviewer"));
    name->addWidget(m_name);
    layout->addLayout(name);
    // textEdited is sent for the user's edits only, not for setText(), so a title written by
    // render() is not fed back into the draft.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft->title = text; });

    QVBoxLayout* instructions = makeStack(10);
    auto* heading = new QHBoxLayout();
    heading->addWidget(makeFieldLabel(QStringLiteral("Skill Instructions")));
    heading->addStretch(1);
    m_import = new SmallButton(QStringLiteral("Import .txt/.md"));
    heading->addWidget(m_import);
    instructions->addLayout(heading);
    connect(m_import, &QPushButton::clicked, this, &SkillEditorView::importFile);

    // Receives the published value itself, not a copy of its text, so no textEdited connection
    // like the one for the name is needed here.
    m_instructions = new BoundTextEdit(m_draft->text, nullptr);
    m_instructions->setAccessibleName(QStringLiteral("Skill Instructions"));
    m_instructions->setFont(Theme::font(Theme::TextStyle::body, -1, Theme::Design::monospaced));
    m_instructions->setFrameShape(QFrame::NoFrame);
    m_instructions->viewport()->setAutoFillBackground(false);
    QPalette clear = m_instructions->palette();
    // The transparent base colour, together with the viewport's switched-off fill, lets the field
    // drawn around the editor show through.
    clear.setColor(QPalette::Base, Qt::transparent);
    m_instructions->setPalette(clear);
    instructions->addWidget(makeEditorField(m_instructions, 10, 16, 0.14), 1);

    auto* notes = new QHBoxLayout();
    m_source = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    // Eliding in the middle keeps both the start of the note and the end of a long file name, with
    // its extension, readable.
    m_source->setSingleLine(Qt::ElideMiddle);
    notes->addWidget(m_source, 1);
    m_stats = new ThemedLabel(QString(), Theme::TextStyle::caption2, {Theme::Role::tertiary});
    notes->addWidget(m_stats);
    instructions->addLayout(notes);
    layout->addLayout(instructions, 1);
    return pane;
}

QWidget* SkillEditorView::makeInspectorPane() {
    CardFrame::Style paneStyle;
    paneStyle.radius = 0;
    paneStyle.fill = {Theme::Role::controlBackground, 0.38};
    auto* pane = new CardFrame(paneStyle);
    pane->setMinimumWidth(260);
    QVBoxLayout* layout = makeStack(16, pane, 22);
    layout->addWidget(new ThemedLabel(QStringLiteral("Preview"), Theme::TextStyle::headline, {Theme::Role::primary}));

    auto* cardContent = new QWidget();
    QVBoxLayout* card = makeStack(10, cardContent);
    m_previewTitle = new ThemedLabel(QString(), Theme::TextStyle::body, {Theme::Role::primary}, QFont::DemiBold);
    m_previewTitle->setMaximumLines(2);
    m_previewTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignoring the width hint keeps a long title from forcing the pane wider; the label takes the
    // width it is given. The preview text below does the same.
    m_previewTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card->addWidget(m_previewTitle);
    m_previewText = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_previewText->setMaximumLines(18);
    m_previewText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_previewText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_previewText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card->addWidget(m_previewText);
    layout->addWidget(makeEditorField(cardContent, 16, 18, 0.14));

    QVBoxLayout* scope = makeStack(8);
    auto* scopeTitle = new QHBoxLayout();
    scopeTitle->setSpacing(6);
    scopeTitle->addWidget(new SymbolView(QStringLiteral("checkmark.seal"), 13, {Theme::Role::primary}));
    scopeTitle->addWidget(new ThemedLabel(QStringLiteral("V3 Scope"), Theme::TextStyle::subheadline, {Theme::Role::primary},
                                          QFont::DemiBold));
    scopeTitle->addStretch(1);
    scope->addLayout(scopeTitle);
    auto* note = new ThemedLabel(QStringLiteral("Skills are create-only in this build. They sync to your user library and "
                                                "can be copied or inserted from the system tray picker."),
                                 Theme::TextStyle::caption, {Theme::Role::secondary});
    note->setWordWrap(true);
    scope->addWidget(note);
    layout->addLayout(scope);

    m_status = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The box is kept as well as the label, because render() hides the whole field when there is
    // no status, not just its text.
    m_statusBox = makeEditorField(m_status, 12, 14, 0.0);
    layout->addWidget(m_statusBox);
    layout->addStretch(1);
    return pane;
}

QPushButton* SkillEditorView::createButton() const { return m_create; }

// Cancelling the dialog yields an empty string, which importSkillFile() ignores, so the draft and
// its status stay as they are.
QString SkillEditorView::chooseWithDialog(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Text or Markdown files (*.txt *.text *.md *.markdown)"));
}

void SkillEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown more than once, for example after being hidden. Only the first time
    // moves the focus, so later the user's place in the form is kept.
    if (std::exchange(m_appeared, true)) return;
    QPointer<QLineEdit> name(m_name);
    // Queued so that the focus is set after the controller's show(), raise() and activateWindow()
    // calls have returned. The guarded pointer covers a field deleted before the call runs.
    QMetaObject::invokeMethod(this, [name] { if (name) name->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void SkillEditorView::importFile() {
    // A modal dialog runs its own event loop, in which this view can be deleted. The pointer is
    // tested before m_draft is touched, since m_draft is a member of the view.
    QPointer<SkillEditorView> self(this);
    const QString path = m_chooseFile(this);
    if (self) m_draft->importSkillFile(path);
}

void SkillEditorView::save() {
    if (!m_draft->canSave()) return;
    QPointer<SkillEditorView> self(this);
    // The callback runs only on success. After a failure the window stays open with the text and
    // the error message, ready for another try.
    m_draft->saveSkill([self] { if (self) self->closeWindow(); });
}

void SkillEditorView::closeWindow() {
    // A view without a surrounding window is its own window() and is left open. Inside the
    // controller's window, closing also deletes this view, because that window has
    // WA_DeleteOnClose.
    if (QWidget* w = window(); w && w != this) w->close();
}

void SkillEditorView::render() {
    SkillDraft& d = *m_draft;
    ViewObserver::setText(m_name, d.title());
    m_source->setTextIfChanged(d.sourceFilename() ? QStringLiteral("Imported from ") + *d.sourceFilename()
                                                  : QStringLiteral("Paste a skill, or import a plain text / Markdown file."));
    m_stats->setTextIfChanged(d.detectedStats());
    // The preview shows the trimmed title, as it will be saved, while the name field above gets
    // the raw one so that a space typed at the end is not taken away.
    const QString title = d.title().trimmed();
    m_previewTitle->setTextIfChanged(title.isEmpty() ? QStringLiteral("Untitled Skill") : title);
    const QStringView text = QStringView(d.text()).trimmed();
    // At most previewLimit UTF-16 units are copied for the label, however long the skill is; the
    // label itself then shows no more than 18 lines.
    m_previewText->setTextIfChanged(text.isEmpty() ? QStringLiteral("Skill instructions will appear here.")
                                                   : text.left(previewLimit).toString());
    const auto& status = d.statusMessage();
    // Without a status the label keeps its old text and tint, which do not show because the box
    // around it is hidden.
    ViewObserver::setVisible(m_statusBox, status.has_value());
    if (status) {
        m_status->setTint({status->isError ? Theme::Role::red : Theme::Role::secondary});
        m_status->setTextIfChanged(status->text);
    }
    // canSave() is false while a save runs, so the button is also disabled from the press until
    // the answer comes.
    ViewObserver::setEnabled(m_create, d.canSave());
}
