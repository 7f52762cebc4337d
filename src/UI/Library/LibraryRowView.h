#pragma once

#include "UI/Common/CardFrame.h"
#include "Models/PromptCategory.h"
#include "UI/Picker/PickerResult.h"

#include <QHash>

class AppState;
class LineClampLabel;
class PickerViewState;
class ProminentButton;
class QPushButton;
class ShareButton;
class SymbolView;
class ThemedLabel;

// One compact row of the library: a prompt's or a skill's symbol, title (with the placeholder
// marker of a prompt that has any), the preview, and the action line with its label, Share,
// Copy (or Copy Instead) and Insert. The row is for one item key for its whole life; setContent()
// brings it up to date, changing only what differs. Its buttons act on the library's current
// version of the item, and on nothing once the library no longer holds it.
class LibraryRowView final : public CardFrame {
    Q_OBJECT
public:
    LibraryRowView(AppState& appState, PickerViewState& picker, const PickerResult& result, QWidget* parent = nullptr);

    // `ready`: the target can take an insertion; `label`: the text before the buttons.
    void setContent(const PickerResult& result, bool ready, const QString& label);
    const PickerResult& result() const { return m_result; }

    // What a prompt row shows before its buttons: its category's name, or nothing.
    static QString promptLabel(const PromptItem& prompt, const QHash<QString, PromptCategory>& categories);
    // What a skill row shows: its source file name when it has one (also an empty one), else "Skill".
    static QString skillLabel(const SkillItem& skill);

    ThemedLabel* titleLabel() const { return m_title; }
    SymbolView* placeholderMarker() const { return m_marker; }
    LineClampLabel* previewLabel() const { return m_preview; }
    ThemedLabel* actionLabel() const { return m_label; }
    ShareButton* shareButton() const { return m_share; }
    QPushButton* copyButton() const { return m_copy; }
    ProminentButton* insertButton() const { return m_insert; }

private:
    void copy();
    void insert();

    AppState& m_appState;
    PickerViewState& m_picker;
    PickerResult m_result;
    ThemedLabel* m_title = nullptr;
    SymbolView* m_marker = nullptr;
    LineClampLabel* m_preview = nullptr;
    ThemedLabel* m_label = nullptr;
    ShareButton* m_share = nullptr;
    QPushButton* m_copy = nullptr;
    ProminentButton* m_insert = nullptr;
};
