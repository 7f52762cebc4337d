/*
 * Lays out a section's title and subtitle on one line; present() refills the header and sets the
 * room above it.
 */
#include "UI/Picker/PickerSectionHeader.h"

#include "UI/Common/ThemedLabel.h"

#include <QHBoxLayout>

PickerSectionHeader::PickerSectionHeader(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    m_title = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary}, QFont::DemiBold);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_subtitle = new ThemedLabel(QString(), Theme::TextStyle::caption2, {Theme::Role::tertiary});
    m_subtitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_subtitle, 0, Qt::AlignVCenter);
    // Applies the margins for a first section; m_first is still unset here, so the check in
    // present() lets it through.
    present(QString(), QString(), true);
}

void PickerSectionHeader::present(const QString& title, const QString& subtitle, bool first) {
    m_title->setTextIfChanged(title);
    m_subtitle->setTextIfChanged(subtitle);
    if (m_first == first) return;
    m_first = first;
    // Later sections get 10 above, which separates them from the results before.
    layout()->setContentsMargins(2, first ? 0 : 10, 2, 2);
}
