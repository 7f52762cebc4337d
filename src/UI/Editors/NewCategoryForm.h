#pragma once

#include <QList>
#include <QWidget>

class ColorSwatchButton;
class PromptDraft;
class QLineEdit;
class QPushButton;

// The new-category form of both prompt editors, bound to a draft: the name field, one swatch per
// colour of the palette (the chosen one ringed) and Create. The editors differ only in its sizes.
class NewCategoryForm final : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int spacing;        // between the field and the row of swatches
        int fieldPadding;   // around the name inside its field
        int swatchDiameter;
        int swatchSpacing;
    };

    NewCategoryForm(PromptDraft& draft, Metrics metrics, QWidget* parent = nullptr);

    // Brings the form in line with the draft.
    void render();

    QLineEdit* nameField() const { return m_name; }
    const QList<ColorSwatchButton*>& swatches() const { return m_swatches; }
    QPushButton* createButton() const { return m_create; }

private:
    PromptDraft& m_draft;
    QLineEdit* m_name = nullptr;
    QList<ColorSwatchButton*> m_swatches;
    QPushButton* m_create = nullptr;
};
