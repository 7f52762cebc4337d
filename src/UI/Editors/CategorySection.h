#pragma once

#include "UI/Editors/NewCategoryForm.h"

#include <QString>
#include <QWidget>

class CardFrame;
class CategoryPicker;
class PromptDraft;
class QPushButton;
class ThemedLabel;

// The category block of both prompt editors, bound to a draft: "Category" with the toggle of the
// new-category form, the pop-up of the library's categories (or, with none, the line asking for
// one first) and the form. The editors differ only in its texts and sizes.
class CategorySection final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int spacing;
        bool smallToggle;     // the small bordered button, else the default one
        QString emptyText;    // the line shown while the library has no category
        QString hideTitle;    // the toggle's title while the form is open
        qreal fieldRadius;
        int noticePadding;
        int pickerPadding;
        NewCategoryForm::Metrics form;
        qreal formRadius;
        int formPadding;
    };

    CategorySection(PromptDraft& draft, Look look, QWidget* parent = nullptr);

    // Brings the block in line with the draft and the library's categories.
    void render();

    QPushButton* toggleButton() const { return m_toggle; }
    CardFrame* emptyNotice() const { return m_emptyBox; }
    ThemedLabel* emptyLine() const { return m_emptyLine; }
    CategoryPicker* picker() const { return m_picker; }
    CardFrame* formBox() const { return m_formBox; }
    NewCategoryForm* form() const { return m_form; }

private:
    PromptDraft& m_draft;
    QString m_hideTitle;
    QPushButton* m_toggle = nullptr;
    CardFrame* m_emptyBox = nullptr;
    ThemedLabel* m_emptyLine = nullptr;
    CardFrame* m_pickerBox = nullptr;
    CategoryPicker* m_picker = nullptr;
    CardFrame* m_formBox = nullptr;
    NewCategoryForm* m_form = nullptr;
};
