/*
 * Styles the search field and turns Qt's focus events into focusChanged, which the header stores
 * as the picker's flag.
 */
#include "UI/Picker/PickerSearchField.h"

#include "UI/Common/Theme.h"

#include <QFocusEvent>

PickerSearchField::PickerSearchField(QWidget* parent) : MaterialLineEdit(Style{22, QSize(16, 12), 0.16}, parent) {
    setFont(Theme::systemFont(25, QFont::DemiBold, Theme::Design::rounded));
    setPlaceholderText(QStringLiteral("Search prompts or skills..."));
}

void PickerSearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Opening a menu or switching windows takes the focus only for a while. Reporting it would
    // clear the flag, though the user never left the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) Q_EMIT focusChanged(true);
}

void PickerSearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) Q_EMIT focusChanged(false);
}
