#pragma once

#include "UI/Common/MaterialLineEdit.h"

// The picker's large search field: 25-point semibold text on a rounded field of the regular
// material edged in white. Reports the user's own focus changes (not those of window switches).
class PickerSearchField final : public MaterialLineEdit {
    Q_OBJECT
public:
    explicit PickerSearchField(QWidget* parent = nullptr);

Q_SIGNALS:
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
