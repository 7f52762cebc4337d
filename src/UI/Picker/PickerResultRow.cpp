/*
 * Shows one prompt or skill as a card that can be given another result at any time. The
 * constructor builds the widgets for both kinds once; present() then stores the result, lets
 * applyKind() switch what depends on the kind, and updates text, badges and buttons where they
 * differ. The button handlers and the card's own click read m_result when they run, so they act on
 * the result shown then, and pass it to the picker's state to be copied, inserted, shared or
 * opened. Selection and hover only change the outline painted over the card.
 */
#include "UI/Picker/PickerResultRow.h"

#include "State/AppState.h"
#include "UI/Common/CapsuleBadge.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ShareButton.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Picker/ResultPreview.h"
#include "Utilities/PromptTemplateParser.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Compares buffer and length first, since QString copies share their data. A card presented again
// with an unchanged item usually holds the same buffer, and a long text is then not compared
// character by character.
bool sameText(const QString& a, const QString& b) {
    // A shared copy of the same text is the same without reading it.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

void setTitle(QPushButton* button, const QString& title) {
    if (button->text() != title) button->setText(title);
}
} // namespace

// Skills get a faint mint fill and edge, prompts the regular material with a white edge; the
// radius is the same. It is static because the constructor passes its result to the base class.
CardFrame::Style PickerResultRow::cardStyle(bool skill) {
    Style s;
    s.radius = 18;
    if (skill) {
        s.fill = {Theme::Role::mint, 0.06};
        s.stroke = {Theme::Role::mint, 0.16};
    } else {
        s.material = Theme::Material::regular;
        s.stroke = {Theme::Role::white, 0.12};
    }
    return s;
}

PickerResultRow::PickerResultRow(PickerViewState& picker, QWidget* parent)
    : CardFrame(cardStyle(false), parent), m_picker(picker) {
    setCursor(Qt::PointingHandCursor);
    // As tall as its content at the width it gets (the preview wraps).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    const QFont body = Theme::font(Theme::TextStyle::body, QFont::DemiBold);
    const QFont caption = Theme::font(Theme::TextStyle::caption);
    auto* iconBox = new QWidget();
    // Presses on the icon pass through to the card, so they count as clicks on it.
    iconBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    // The prompt's symbol and the skill's tile share this box; applyKind() shows one and hides the
    // other.
    m_promptSymbol = new SymbolView(QStringLiteral("text.quote"), QFontMetrics(body).height(), {Theme::Role::blue});
    iconLayout->addWidget(m_promptSymbol, 0, Qt::AlignHCenter | Qt::AlignTop);
    CardFrame::Style tile;
    tile.radius = 8;
    tile.fill = {Theme::Role::mint, 0.15};
    m_skillTile = new CardFrame(tile);
    m_skillTile->setFixedSize(24, 24);
    auto* tileLayout = new QHBoxLayout(m_skillTile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new SymbolView(QStringLiteral("wand.and.stars"), QFontMetrics(caption).height(), {Theme::Role::mint}),
                          0, Qt::AlignCenter);
    iconLayout->addWidget(m_skillTile, 0, Qt::AlignTop);
    top->addWidget(iconBox, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout();
    text->setSpacing(5);
    auto* titleLine = new QHBoxLayout();
    titleLine->setSpacing(8);
    m_title = new ThemedLabel(QString(), body, {Theme::Role::primary});
    m_title->setSingleLine();
    // As wide as the title, and no wider: the badges follow it.
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titleLine->addWidget(m_title, 0, Qt::AlignVCenter);
    m_variables = new SymbolView(QStringLiteral("slider.horizontal.3"), QFontMetrics(caption).height(), {Theme::Role::secondary});
    m_variables->setToolTip(QStringLiteral("Fills its variables first"));
    titleLine->addWidget(m_variables, 0, Qt::AlignVCenter);
    m_kind = new CapsuleBadge(QStringLiteral("Prompt"), Theme::Role::blue);
    m_kind->setFont(Theme::font(Theme::TextStyle::caption2, QFont::Medium));
    m_kind->setPadding(7, 4);
    titleLine->addWidget(m_kind, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    text->addLayout(titleLine);
    m_preview = new ThemedLabel(QString(), caption, {Theme::Role::secondary});
    m_preview->setLineLimit(2);
    // A word longer than the card is cut, never widens it.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(m_preview);
    top->addLayout(text, 1);
    top->addSpacing(8);
    m_trailing = new CapsuleBadge(QString(), Theme::Role::secondary);
    m_trailing->setFont(Theme::font(Theme::TextStyle::caption2, QFont::Medium));
    m_trailing->setPadding(8, 5);
    m_trailing->setFill({Theme::Role::white, 0.08});
    // A long category or file name does not take the title's room; present() puts the whole name
    // in the tooltip.
    m_trailing->setMaximumTextWidth(130);
    top->addWidget(m_trailing, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    m_copy = new SmallButton(QStringLiteral("Copy"));
    actions->addWidget(m_copy);
    // Starts with no id and no action; present() supplies both through setTarget().
    m_share = ::shareButton(picker.appState().shareGate(), QString(), QStringLiteral("Share Prompt"), {});
    actions->addWidget(m_share);
    m_insert = new ProminentButton(QStringLiteral("Insert Prompt"), true);
    actions->addWidget(m_insert);
    actions->addStretch(1);
    column->addLayout(actions);

    // The result is looked up at the click rather than captured, because the card may show another
    // one by then.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (const PromptItem* prompt = m_result.promptItem()) m_picker.copyPrompt(*prompt);
        else if (const SkillItem* skill = m_result.skillItem()) m_picker.copySkill(*skill);
    });
    connect(m_insert, &QPushButton::clicked, this, [this] {
        if (const PromptItem* prompt = m_result.promptItem()) m_picker.insertPrompt(*prompt);
        else if (const SkillItem* skill = m_result.skillItem()) m_picker.insertSkill(*skill);
    });
    // Brings the widgets to the prompt's look, matching the empty prompt m_result starts with.
    applyKind(false);
}

void PickerResultRow::applyKind(bool skill) {
    // m_skill starts unset, and an unset optional equals neither true nor false, so the
    // constructor's call with false still goes through. Later calls for the same kind stop here.
    if (m_skill == skill) return;
    m_skill = skill;
    setStyle(cardStyle(skill));
    ViewObserver::setVisible(m_promptSymbol, !skill);
    ViewObserver::setVisible(m_skillTile, skill);
    // The parent is the icon box, which took the symbol over when it was added to the box's
    // layout. Its width is the tile's 24 for a skill and 20 for a prompt.
    m_promptSymbol->parentWidget()->setFixedWidth(skill ? 24 : 20);
    m_kind->setTextIfChanged(skill ? QStringLiteral("Skill Instruction") : QStringLiteral("Prompt"));
    m_kind->setTint({skill ? Theme::Role::mint : Theme::Role::blue});
    // The new wording has another width, so the layout is told to ask for the size again; the
    // Insert button below needs the same.
    m_kind->updateGeometry();
    m_insert->setText(skill ? QStringLiteral("Insert Skill") : QStringLiteral("Insert Prompt"));
    m_insert->updateGeometry();
}

void PickerResultRow::present(const PickerResult& result, const PickerTargetStatus& status,
                              const QHash<QString, PromptCategory>& categories) {
    const bool skill = result.isSkill();
    applyKind(skill);
    m_result = result;
    m_id = result.id();
    // Only the first 200 characters of the title serve as the accessible name, and the comparison
    // uses the same cut, so a longer title is not set again on each call.
    if (accessibleName() != result.title().left(200)) setAccessibleName(result.title().left(200));
    m_title->setTextIfChanged(result.title());

    const QString& text = result.text();
    // The preview and the search for variables read the text, so they run only when it changed.
    // m_previewMade lets the first call through even if the first text is empty, as
    // m_previewSource is at the start.
    if (!m_previewMade || !sameText(text, m_previewSource)) {
        m_previewMade = true;
        m_previewSource = text;
        m_preview->setTextIfChanged(ResultPreview::text(text));
        ViewObserver::setVisible(m_variables, !skill && !PromptTemplateParser::variables(text).isEmpty());
    }
    // A skill with the same text as the prompt shown before skips the block above, so the symbol
    // is hidden here.
    if (skill) ViewObserver::setVisible(m_variables, false);

    std::optional<QString> trailing;
    if (const PromptItem* prompt = result.promptItem()) {
        // A category id that is not in the table leaves the badge without text, and it is hidden
        // below.
        const auto category = categories.constFind(prompt->categoryID);
        if (category != categories.constEnd()) trailing = category->name;
    } else if (const SkillItem* item = result.skillItem()) {
        trailing = item->sourceFilename;
    }
    // An empty name counts as none, so no empty capsule is shown.
    if (trailing && trailing->isEmpty()) trailing.reset();
    // A hidden badge keeps its last text, so showing the same name again needs no new layout. The
    // comparison takes the full text, not a shortened one.
    if (trailing && m_trailing->fullText() != *trailing) {
        m_trailing->setTextIfChanged(*trailing);
        m_trailing->setToolTip(plainTextToolTip(*trailing));
        m_trailing->updateGeometry();
    }
    ViewObserver::setVisible(m_trailing, trailing.has_value());

    // With a ready target named Editor, Copy reads "Copy" and the Insert tooltip "Insert into
    // Editor". Without one, Copy reads "Copy Instead", Insert is disabled, and its tooltip gives
    // the status title as the reason.
    const bool ready = status.isReady();
    if (skill) setTitle(m_copy, ready ? QStringLiteral("Copy Skill") : QStringLiteral("Copy Skill Instead"));
    else setTitle(m_copy, ready ? QStringLiteral("Copy") : QStringLiteral("Copy Instead"));
    ViewObserver::setEnabled(m_insert, ready);
    ViewObserver::setToolTip(m_insert, plainTextToolTip(ready ? QStringLiteral("Insert into ") + status.appName() : status.title()));
    // The share button keeps the action, which may run after the card is gone; the weak pointer
    // then makes it do nothing.
    QPointer<PickerResultRow> self(this);
    m_share->setTarget(m_id, skill ? QStringLiteral("Share Skill") : QStringLiteral("Share Prompt"), [self] {
        if (self) self->m_picker.shareResult(self->m_result);
    });
}

void PickerResultRow::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

// The outline is drawn after the base class so that it lies on top of the card. Selection wins
// over hover: 2 wide at 0.85 opacity against 1 wide at 0.35.
void PickerResultRow::paintEvent(QPaintEvent* event) {
    CardFrame::paintEvent(event);
    if (!m_selected && !m_hovered) return;
    QPainter painter(this);
    const qreal opacity = m_selected ? 0.85 : 0.35;
    Theme::strokeOutline(painter, cardRect(), style().radius, Theme::color(palette(), Theme::Role::accent, opacity),
                         m_selected ? 2.0 : 1.0);
}

void PickerResultRow::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held clears the flag, so the left release that
    // follows is no click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PickerResultRow::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the press and the release of the left button on this card; dragging off before
    // letting go cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Comes last, after the press has been cleared, and nothing of the card is used after it.
    if (click) m_picker.openResult(m_result);
}

void PickerResultRow::enterEvent(QEnterEvent* event) {
    CardFrame::enterEvent(event);
    m_hovered = true;
    update();
}

void PickerResultRow::leaveEvent(QEvent* event) {
    CardFrame::leaveEvent(event);
    m_hovered = false;
    update();
}
