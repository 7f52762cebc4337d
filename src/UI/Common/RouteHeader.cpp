/*
 * Builds the header row and its divider at the end of the given column, and hands back the button
 * unconnected, so the caller decides where it leads.
 */
#include "UI/Common/RouteHeader.h"

#include "UI/Common/DividerLine.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SmallButton* addRouteHeader(QVBoxLayout* column, const QString& title, const QString& subtitle) {
    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(12);
    // Widgets here are created without a parent; the layouts give them to the widget that `column`
    // is installed on, which then owns them.
    auto* back = new SmallButton(QStringLiteral("Back"));
    back->setSymbol(QStringLiteral("chevron.left"));
    header->addWidget(back, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(new ThemedLabel(title, Theme::TextStyle::headline, {Theme::Role::primary}, QFont::DemiBold));
    titles->addWidget(new ThemedLabel(subtitle, Theme::TextStyle::caption, {Theme::Role::secondary}));
    header->addLayout(titles);
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(new DividerLine());
    return back;
}
