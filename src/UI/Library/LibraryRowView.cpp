/*
 * Lays out one library row and keeps it in step with its item. The constructor builds the widgets
 * but leaves title, preview and label empty; setContent() fills them, so it has to run before the
 * row has anything to show, and again on each refresh. The stored result links the two halves:
 * setContent() replaces it, and Share, Copy and Insert read it at click time, so they hand the
 * picker the latest item given to the row.
 */
#include "UI/Library/LibraryRowView.h"

#include "State/AppState.h"
#include "UI/Common/LineClampLabel.h"
#include "UI/Common/PreviewText.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ShareButton.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Picker/PickerViewState.h"
#include "Utilities/PromptTemplateParser.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
CardFrame::Style rowStyle(bool prompt) {
    CardFrame::Style style;
    style.radius = 14;
    if (prompt) {
        style.material = Theme::Material::regular;
        style.stroke = {Theme::Role::white, 0.10};
    } else {
        style.fill = {Theme::Role::mint, 0.06};
        style.stroke = {Theme::Role::mint, 0.14};
    }
    return style;
}
} // namespace

// Whether the item is a prompt is settled here for good: card style, symbols, share text and the
// existence of the marker follow from it, and setContent() doesn't revise them. A row must
// therefore not be handed an item of the other kind later.
LibraryRowView::LibraryRowView(AppState& appState, PickerViewState& picker, const PickerResult& result, QWidget* parent)
    : CardFrame(rowStyle(result.isPrompt()), parent), m_appState(appState), m_picker(picker), m_result(result) {
    const bool prompt = result.isPrompt();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(9);

    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    auto* symbolBox = new QHBoxLayout();
    symbolBox->setContentsMargins(0, 1, 0, 0);
    symbolBox->addWidget(new SymbolView(prompt ? QStringLiteral("text.quote") : QStringLiteral("wand.and.stars"), 12,
                                        {prompt ? Theme::Role::blue : Theme::Role::mint}),
                         0, Qt::AlignHCenter | Qt::AlignTop);
    auto* symbolFrame = new QWidget();
    symbolFrame->setFixedWidth(16);
    symbolFrame->setLayout(symbolBox);
    top->addWidget(symbolFrame, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto* titleLine = new QHBoxLayout();
    titleLine->setSpacing(6);
    m_title = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::primary}, QFont::DemiBold);
    m_title->setSingleLine();
    // As wide as the title, the marker right after it; a long title gives way and is elided.
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    titleLine->addWidget(m_title);
    if (prompt) {
        m_marker = new SymbolView(QStringLiteral("slider.horizontal.3"), 10, {Theme::Role::secondary});
        titleLine->addWidget(m_marker, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    m_preview = new LineClampLabel(Theme::font(Theme::TextStyle::caption2), {Theme::Role::secondary}, 2);
    texts->addWidget(m_preview);
    top->addLayout(texts, 1);
    top->addSpacing(4);
    column->addLayout(top);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(7);
    m_label = new ThemedLabel(QString(), Theme::TextStyle::caption2, {Theme::Role::secondary}, QFont::Medium);
    m_label->setSingleLine();
    actions->addWidget(m_label, 1);
    actions->addSpacing(6);
    const QString key = result.id();
    // The leading :: picks the free function; without it the class's own shareButton() accessor
    // would hide it. The lambda shares whatever m_result holds at the click, not the constructor's
    // argument.
    m_share = ::shareButton(appState.shareGate(), key, prompt ? QStringLiteral("Share Prompt") : QStringLiteral("Share Skill"),
                          [this] { m_picker.shareResult(m_result); });
    actions->addWidget(m_share, 0, Qt::AlignVCenter);
    m_copy = new SmallButton(QStringLiteral("Copy"));
    actions->addWidget(m_copy, 0, Qt::AlignVCenter);
    connect(m_copy, &QPushButton::clicked, this, [this] { copy(); });
    m_insert = new ProminentButton(QStringLiteral("Insert"), true);
    actions->addWidget(m_insert, 0, Qt::AlignVCenter);
    connect(m_insert, &QPushButton::clicked, this, [this] { insert(); });
    column->addLayout(actions);
}

void LibraryRowView::setContent(const PickerResult& result, bool ready, const QString& label) {
    // Compared before m_result is overwritten, otherwise the old and new results would always
    // match.
    const bool changed = !(result == m_result);
    m_result = result;
    m_title->setTextIfChanged(result.title());
    // The constructor has already stored its result, so a first call with the same one sees no
    // change; the still empty preview is what lets it through. Later calls with an equal result
    // skip the preview and the placeholder parsing, except for an item whose preview comes out
    // empty, which is worked out again each time.
    if (changed || m_preview->text().isEmpty()) {
        m_preview->setTextIfChanged(PreviewText::of(result.text()));
        if (m_marker) ViewObserver::setVisible(m_marker, !PromptTemplateParser::variables(result.text()).isEmpty());
    }
    m_label->setTextIfChanged(label);
    const QString copyTitle = ready ? QStringLiteral("Copy") : QStringLiteral("Copy Instead");
    if (m_copy->text() != copyTitle) {
        m_copy->setText(copyTitle);
        // The two captions differ in width, so the layout is told to ask for the button's size
        // again.
        m_copy->updateGeometry();
    }
    ViewObserver::setEnabled(m_insert, ready);
}

QString LibraryRowView::promptLabel(const PromptItem& prompt, const QHash<QString, PromptCategory>& categories) {
    const auto found = categories.constFind(prompt.categoryID);
    return found == categories.constEnd() ? QString() : found->name;
}

QString LibraryRowView::skillLabel(const SkillItem& skill) { return skill.sourceFilename.value_or(QStringLiteral("Skill")); }

// A result holds a prompt or a skill: when promptItem() is null, skillItem() has to be there, as
// it is dereferenced directly.
void LibraryRowView::copy() {
    if (const PromptItem* prompt = m_result.promptItem()) m_picker.copyPromptFromLibrary(*prompt);
    else m_picker.copySkill(*m_result.skillItem());
}

void LibraryRowView::insert() {
    if (const PromptItem* prompt = m_result.promptItem()) m_picker.insertPromptAsWritten(*prompt);
    else m_picker.insertSkill(*m_result.skillItem());
}
