#pragma once

#include "UI/Common/CardFrame.h"
#include "UI/Picker/PickerResult.h"
#include "UI/Picker/PickerTargetStatus.h"

#include <QHash>

class CapsuleBadge;
class PickerViewState;
class ProminentButton;
class QPushButton;
class ShareButton;
class SymbolView;
class ThemedLabel;
struct PromptCategory;

// One card of the picker's results, for a prompt or a skill: its symbol, title, kind badge and
// preview, its category or source file, and Copy, Share and Insert. A click on the card inserts
// when the target is ready and copies otherwise. Cards are reused: present() shows another
// result, or the same one again, changing only what differs.
class PickerResultRow final : public CardFrame {
    Q_OBJECT
public:
    PickerResultRow(PickerViewState& picker, QWidget* parent = nullptr);

    void present(const PickerResult& result, const PickerTargetStatus& status,
                 const QHash<QString, PromptCategory>& categories);
    // The keyboard's selection, drawn as an accent outline.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    const PickerResult& result() const { return m_result; }
    QString resultID() const { return m_id; }

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* previewLabel() const { return m_preview; }
    SymbolView* variablesSymbol() const { return m_variables; }
    CapsuleBadge* kindBadge() const { return m_kind; }
    CapsuleBadge* trailingBadge() const { return m_trailing; }
    QPushButton* copyButton() const { return m_copy; }
    ShareButton* shareButton() const { return m_share; }
    ProminentButton* insertButton() const { return m_insert; }

    static Style cardStyle(bool skill);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void applyKind(bool skill);

    PickerViewState& m_picker;
    PickerResult m_result = PickerResult::prompt({});
    QString m_id;
    std::optional<bool> m_skill;
    // The text the preview and the placeholder check were made from (a megabyte is read once).
    QString m_previewSource;
    bool m_previewMade = false;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;

    SymbolView* m_promptSymbol = nullptr;
    CardFrame* m_skillTile = nullptr;
    ThemedLabel* m_title = nullptr;
    SymbolView* m_variables = nullptr;
    CapsuleBadge* m_kind = nullptr;
    ThemedLabel* m_preview = nullptr;
    CapsuleBadge* m_trailing = nullptr;
    QPushButton* m_copy = nullptr;
    ShareButton* m_share = nullptr;
    ProminentButton* m_insert = nullptr;
};
