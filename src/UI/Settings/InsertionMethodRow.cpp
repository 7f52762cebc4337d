/*
 * A button drawn as a card, with a radio symbol beside a title and a wrapping description. It is
 * not checkable: a click only emits clicked(), and the selected look changes through
 * setSelected(), which the owner calls once the choice is stored. Sizes come from the layout
 * inside, while paintEvent() draws the card behind the children and the focus outline.
 */
#include "UI/Settings/InsertionMethodRow.h"

#include "UI/Common/SymbolView.h"
#include "UI/Common/Theme.h"
#include "UI/Common/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal radius = 9;
constexpr int padding = 10;
} // namespace

InsertionMethodRow::InsertionMethodRow(InsertionMethod method, const QString& title, const QString& description,
                                       QWidget* parent)
    : QAbstractButton(parent), m_method(method) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(10);
    m_symbol = new SymbolView(QStringLiteral("circle"), 15, {Theme::Role::secondary});
    // The symbol sits in a column of fixed width, one pixel down from the top, and the stretch
    // below it keeps it beside the title when the description wraps to several lines.
    auto* symbolFrame = new QWidget();
    symbolFrame->setFixedWidth(18);
    auto* symbolLayout = new QVBoxLayout(symbolFrame);
    symbolLayout->setContentsMargins(0, 1, 0, 0);
    symbolLayout->addWidget(m_symbol, 0, Qt::AlignHCenter | Qt::AlignTop);
    symbolLayout->addStretch(1);
    row->addWidget(symbolFrame);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    m_title = new ThemedLabel(title, Theme::TextStyle::body, {Theme::Role::primary}, QFont::DemiBold);
    m_description = new ThemedLabel(description, Theme::TextStyle::caption, {Theme::Role::secondary});
    m_description->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    row->addLayout(texts, 1);
    // Mouse events pass through the children to the button below them. Otherwise a press on a
    // label or the symbol could be taken there and would not count as a click on the row.
    for (QWidget* child : {static_cast<QWidget*>(m_symbol), symbolFrame, static_cast<QWidget*>(m_title),
                           static_cast<QWidget*>(m_description)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Gives symbol, tint and accessible description their unselected state by the same path that
    // later changes use.
    setSelected(false);
}

QString InsertionMethodRow::symbol() const { return m_symbol->symbol(); }

void InsertionMethodRow::setSelected(bool selected) {
    m_selected = selected;
    m_symbol->setSymbol(selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"));
    m_symbol->setTint(selected ? Theme::Tint{Theme::Role::accent} : Theme::Tint{Theme::Role::secondary});
    // The state is otherwise told by colour and symbol alone, so it is put into words for screen
    // readers.
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    update();
}

QSize InsertionMethodRow::sizeHint() const { return layout()->sizeHint(); }
QSize InsertionMethodRow::minimumSizeHint() const { return layout()->minimumSize(); }
// The height depends on how the description wraps. At a width of 300 the texts get 300 - 2 * 10
// (padding) - 18 (symbol column) - 10 (spacing) = 252.
int InsertionMethodRow::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void InsertionMethodRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& p = palette();
    const QColor fill = m_selected ? Theme::color(p, Theme::Role::accent, 0.12) : Theme::color(p, Theme::Role::primary, 0.035);
    const QColor stroke =
        m_selected ? Theme::color(p, Theme::Role::accent, 0.34) : Theme::color(p, Theme::Role::primary, 0.06);
    Theme::paintCard(painter, QRectF(rect()), radius, fill, stroke);
    // Drawn after the card, so that the keyboard focus is visible on a selected row and on an
    // unselected one alike.
    if (hasFocus()) Theme::strokeOutline(painter, QRectF(rect()), radius, Theme::color(p, Theme::Role::accent, 0.6), 1.5);
}
