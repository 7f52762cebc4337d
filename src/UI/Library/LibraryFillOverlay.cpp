/*
 * Shows a modal-looking card over its parent and keeps it in step with the picker, which owns the
 * prompt, the values and the decision to close. The buttons, the keys and a backdrop click only
 * call the picker; the card opens, closes or changes on the next render. An edit goes into the
 * picker's values by placeholder name, and render writes those values back into the fields. The
 * names and the fields are parallel lists, replaced together in rebuildFields, and placeCard sizes
 * the card after that.
 */
#include "UI/Library/LibraryFillOverlay.h"

#include "UI/Common/CardFrame.h"
#include "UI/Common/MaterialLineEdit.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/SymbolButton.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ThinScrollBar.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Picker/PickerViewState.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Shared by the card's style and placeCard; if the two differed, the visible card would be off its
// intended size and place.
constexpr int shadowMargin = 30;

CardFrame::Style cardStyle() {
    CardFrame::Style style;
    style.radius = 22;
    style.material = Theme::Material::ultraThin;
    style.stroke = {Theme::Role::white, 0.16};
    style.shadow = {Theme::Role::black, 0.26};
    style.shadowBlur = 24;
    style.shadowOffset = QPointF(0, 12);
    style.shadowMargin = shadowMargin;
    return style;
}
} // namespace

LibraryFillOverlay::LibraryFillOverlay(PickerViewState& picker, QWidget* parent) : QWidget(parent), m_picker(picker) {
    // Presses the overlay leaves unhandled stop here instead of reaching the library beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    m_card = new CardFrame(cardStyle(), this);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(18, 18, 18, 18); // inside the card's own margin for its shadow
    column->setSpacing(14);

    auto* header = new QHBoxLayout();
    m_header = header;
    auto* titles = new QVBoxLayout();
    titles->setSpacing(4);
    titles->addWidget(new ThemedLabel(QStringLiteral("Fill & Copy"), Theme::TextStyle::headline, {Theme::Role::primary},
                                      QFont::DemiBold));
    m_promptTitle = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_promptTitle->setSingleLine();
    titles->addWidget(m_promptTitle);
    header->addLayout(titles, 1);
    m_close = new SymbolButton(QStringLiteral("xmark"), QStringLiteral("Close"), 12, {Theme::Role::secondary});
    m_close->setFixedSize(22, 22);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);
    connect(m_close, &QToolButton::clicked, this, [this] { m_picker.dismissLibraryFill(); });

    // The fields scroll when a prompt has more placeholders than the panel has room for.
    m_fieldsBox = new QWidget();
    m_fieldsLayout = new QVBoxLayout(m_fieldsBox);
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_fieldsLayout->setSpacing(10);
    m_scroll = clearScrollArea(m_fieldsBox);
    m_scroll->setMinimumHeight(40);
    column->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout();
    m_buttons = buttons;
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_copy = new ProminentButton(QStringLiteral("Copy"));
    buttons->addWidget(m_copy);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_picker.dismissLibraryFill(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_picker.confirmLibraryFillCopy(); });
    // The default action, only while the card shows (a hidden widget's shortcut does not fire).
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Going through the button's click means a disabled Copy ignores the key as well.
        connect(shortcut, &QShortcut::activated, m_copy, &QPushButton::click);
    }
    // Hidden explicitly, so showing the parent does not bring the overlay up, and the first render
    // with a prompt counts as an opening.
    hide();
}

// Fields already destroyed are skipped, so an index here matches fieldNames only while all of them
// live.
QList<MaterialLineEdit*> LibraryFillOverlay::fields() const {
    QList<MaterialLineEdit*> all;
    for (const auto& field : m_fields)
        if (field) all.append(field);
    return all;
}

QStringList LibraryFillOverlay::fieldNames() const { return m_names; }

void LibraryFillOverlay::render() {
    const auto& prompt = m_picker.libraryFillPrompt();
    const bool open = prompt.has_value();
    // Must be read before setVisible changes the hidden state; it limits the focus move at the end
    // to the render that opens the card.
    const bool opening = open && isHidden();
    ViewObserver::setVisible(this, open);
    if (!open) {
        // Dropping the fields on close gives the next opening new ones, even for the same
        // placeholders.
        if (!m_names.isEmpty()) rebuildFields({});
        return;
    }
    raise();
    m_promptTitle->setTextIfChanged(prompt->title);
    QStringList names;
    for (const VariableToken& token : m_picker.libraryFillVariables()) names.append(token.name);
    if (names != m_names) rebuildFields(names);
    const QMap<QString, QString>& values = m_picker.libraryFillValues();
    // A placeholder without a stored value gives an empty text.
    for (int i = 0; i < m_names.size(); ++i) ViewObserver::setText(m_fields[i], values.value(m_names[i]));
    placeCard();
    // Only on opening, since a later render would pull the focus out of the field being typed in.
    // A prompt without placeholders has no field to focus.
    if (opening && !m_fields.isEmpty() && m_fields.first()) m_fields.first()->setFocus(Qt::OtherFocusReason);
}

// Replaces all entries, the label and field of each going with their parent widget. Deletion is
// deferred because a rebuild may be running inside a signal of one of these fields; hiding them
// first takes them off the screen at once. The closing stretch is an item without a widget, hence
// the check.
void LibraryFillOverlay::rebuildFields(const QStringList& names) {
    while (QLayoutItem* item = m_fieldsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_fields.clear();
    m_names = names;
    for (const QString& name : names) {
        auto* entry = new QWidget();
        auto* stack = new QVBoxLayout(entry);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(5);
        auto* label = new ThemedLabel(name, Theme::TextStyle::caption, {Theme::Role::secondary}, QFont::DemiBold);
        label->setSingleLine();
        stack->addWidget(label);
        auto* field = new MaterialLineEdit(MaterialLineEdit::Style{10, QSize(10, 8), 0.12});
        field->setPlaceholderText(QStringLiteral("Value"));
        field->setAccessibleName(name);
        stack->addWidget(field);
        // textEdited fires for the user's edits only, so the text render sets is not sent back to
        // the picker.
        connect(field, &QLineEdit::textEdited, this, [this, name](const QString& text) { m_picker.setLibraryFillValue(name, text); });
        m_fieldsLayout->addWidget(entry);
        entry->show(); // measured at once, not on the next turn
        m_fields.append(field);
    }
    // Takes up spare height, so a few fields stay together at the top.
    m_fieldsLayout->addStretch(1);
}

void LibraryFillOverlay::placeCard() {
    // As tall as its content, but never more than the room inside the outer padding (the fields
    // scroll then); the shadow's margin lies around the card.
    const int outerWidth = cardWidth + 2 * shadowMargin;
    // The height of everything but the fields: shadow margins, the column's 18 paddings, header,
    // buttons and two gaps of 14. These numbers repeat the constructor's and must follow it.
    const int chrome = 2 * shadowMargin + 2 * 18 + m_header->sizeHint().height() + m_buttons->sizeHint().height() + 2 * 14;
    const int wanted = chrome + m_fieldsBox->sizeHint().height();
    const int room = height() - 2 * outerPadding + 2 * shadowMargin;
    // With a height of 500, a header of 40 and buttons of 30, chrome is 194 and room 512. Fields
    // of 200 give 394; fields of 400 want 594 and get 512, placed at y = -6, so the visible card
    // starts at 24, the outer padding. The floor of chrome + 40 keeps the scroll area's minimum
    // height in a very low window.
    const int h = std::min(wanted, std::max(chrome + 40, room));
    m_card->setGeometry((width() - outerWidth) / 2, (height() - h) / 2, outerWidth, h);
}

void LibraryFillOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible()) placeCard();
}

void LibraryFillOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(palette(), Theme::Role::black, 0.28));
}

void LibraryFillOverlay::mousePressEvent(QMouseEvent* event) {
    // The backdrop, or the card's shadow around it (clicks on the card's own surface come here too).
    const QRectF visibleCard = m_card->cardRect().translated(m_card->pos());
    if (event->button() == Qt::LeftButton && !visibleCard.contains(event->position())) {
        m_picker.dismissLibraryFill();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
