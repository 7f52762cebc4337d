#pragma once

#include "UI/Editors/EditorStatusMessage.h"
#include "UI/Editors/RetryDocumentID.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppState;

// The skill status line has the prompt editors' shape; confirmations show in the secondary colour.
using SkillEditorStatusMessage = EditorStatusMessage;

// A new skill being written or imported, and its rules: the save guard and busy flag, the counts,
// the title suggested by the first heading, the import of a text or Markdown file. A plain object:
// tests drive it without widgets. A save that finishes after the draft is gone touches nothing of
// it (the store has the skill all the same).
class SkillDraft final : public ObservableObject {
    Q_OBJECT
public:
    explicit SkillDraft(AppState& appState, QObject* parent = nullptr);

    Published<QString> title{this};
    Published<QString> text{this};
    // The imported file's name; only an import sets it.
    Published<std::optional<QString>> sourceFilename{this};
    Published<std::optional<SkillEditorStatusMessage>> statusMessage{this};
    Published<bool> isSaving{this, false};

    bool canSave() const;
    // "<words> words • <lines> lines" of the trimmed text.
    QString detectedStats() const { return detectedStats(text()); }
    static QString detectedStats(const QString& text);
    // The first line (trimmed) that begins with "#", without the "#" and spaces at its ends;
    // else the fallback. Lines end at LF (a CR before it belongs to the break).
    static QString suggestedTitle(const QString& text, const QString& fallback);

    // Reads the file at `path` (the first one chosen) into the draft, or says why not.
    void importSkillFile(const QString& path);
    // `onSaved` runs after a successful save, only while the draft still exists.
    void saveSkill(std::function<void()> onSaved);

private:
    AppState& m_appState;
    RetryDocumentID m_skillID;
};
