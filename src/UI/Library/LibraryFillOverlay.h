#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class CardFrame;
class MaterialLineEdit;
class PickerViewState;
class ProminentButton;
class QPushButton;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class SymbolButton;
class ThemedLabel;

// Fill & Copy over the library: a dimmed backdrop (a click on it closes) and a centred card with
// one value field per placeholder of the prompt, Cancel and Copy (the Return key). Shown exactly
// while the picker has a prompt to fill; the fields write every edit into the picker's values.
class LibraryFillOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit LibraryFillOverlay(PickerViewState& picker, QWidget* parent = nullptr);

    // Brings the card up to the picker's prompt and values (fields are rebuilt only when the
    // placeholders change, so typing keeps its caret).
    void render();

    ThemedLabel* promptTitle() const { return m_promptTitle; }
    QList<MaterialLineEdit*> fields() const;
    QStringList fieldNames() const;
    SymbolButton* closeButton() const { return m_close; }
    QPushButton* cancelButton() const { return m_cancel; }
    ProminentButton* copyButton() const { return m_copy; }
    CardFrame* card() const { return m_card; }

    static constexpr int cardWidth = 360;
    static constexpr int outerPadding = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildFields(const QStringList& names);
    void placeCard();

    PickerViewState& m_picker;
    CardFrame* m_card = nullptr;
    ThemedLabel* m_promptTitle = nullptr;
    SymbolButton* m_close = nullptr;
    QLayout* m_header = nullptr;
    QLayout* m_buttons = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_fieldsBox = nullptr;
    QVBoxLayout* m_fieldsLayout = nullptr;
    QStringList m_names;
    QList<QPointer<MaterialLineEdit>> m_fields;
    QPushButton* m_cancel = nullptr;
    ProminentButton* m_copy = nullptr;
};
