#pragma once

#include <QLineEdit>

// The picker's large search field: 25-point semibold text on a rounded field of the regular
// material edged in white. Reports the user's own focus changes (not those of window switches).
class PickerSearchField final : public QLineEdit {
    Q_OBJECT
public:
    explicit PickerSearchField(QWidget* parent = nullptr);
    QSize sizeHint() const override;

Q_SIGNALS:
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
