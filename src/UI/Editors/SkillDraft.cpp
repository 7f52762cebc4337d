/*
 * Holds a skill being written, fills it from a file on request, and saves it through the library
 * store. An import replaces the text and source name and may suggest a title; a save copies the
 * trimmed fields, raises isSaving and leaves the rest to EditorRequest's callbacks. Both report
 * through statusMessage.
 */
#include "UI/Editors/SkillDraft.h"

#include "State/AppState.h"
#include "UI/Editors/EditorRequest.h"
#include "UI/Editors/SkillFileReader.h"
#include "UI/Editors/StorableText.h"

#include <QFileInfo>

SkillDraft::SkillDraft(AppState& appState, QObject* parent) : ObservableObject(parent), m_appState(appState) {}

bool SkillDraft::canSave() const { return !title().trimmed().isEmpty() && !text().trimmed().isEmpty() && !isSaving(); }

QString SkillDraft::detectedStats(const QString& text) {
    // "Be brief.\nCheck twice.\n" counts as 4 words and 2 lines, because the last break is trimmed
    // away. Empty text gives 0 words and 1 line, as lines starts at 1.
    const QStringView trimmed = QStringView(text).trimmed();
    qsizetype words = 0;
    qsizetype lines = 1;
    bool inWord = false;
    for (const QChar c : trimmed) {
        if (c == u'\n') ++lines;
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return QString::number(words) + QStringLiteral(" words \u2022 ") + QString::number(lines) + QStringLiteral(" lines");
}

QString SkillDraft::suggestedTitle(const QString& text, const QString& fallback) {
    // No space is needed after the "#", and closing marks go too: "## Code Review ##" gives "Code
    // Review" and "#Review" gives "Review".
    for (const QStringView piece : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringView line = piece.trimmed();
        if (!line.startsWith(u'#')) continue;
        qsizetype from = 0, to = line.size();
        while (from < to && (line[from] == u'#' || line[from] == u' ')) ++from;
        while (to > from && (line[to - 1] == u'#' || line[to - 1] == u' ')) --to;
        return line.mid(from, to - from).toString();
    }
    return fallback;
}

void SkillDraft::importSkillFile(const QString& path) {
    if (path.isEmpty()) return;
    const SkillFileReader::Result read = SkillFileReader::read(path);
    // A failed read returns before any field but the status changes, so what the user had typed
    // stays.
    if (!read.text) {
        statusMessage = SkillEditorStatusMessage{QStringLiteral("Couldn't import that file: ") + read.problem, true};
        return;
    }
    const QFileInfo file(path);
    text = *read.text;
    sourceFilename = file.fileName();
    // A title already typed is kept. The fallback drops only the last suffix: "review.v2.md"
    // suggests "review.v2".
    if (title().trimmed().isEmpty()) title = suggestedTitle(*read.text, file.completeBaseName());
    statusMessage = SkillEditorStatusMessage{QStringLiteral("Imported ") + file.fileName() + QLatin1Char('.'), false};
}

void SkillDraft::saveSkill(std::function<void()> onSaved) {
    if (!canSave()) return;
    const QString savedTitle = title().trimmed();
    const QString savedText = text().trimmed();
    const std::optional<QString> file = sourceFilename();
    // The file name belongs to the content, so the same text imported from another file is a
    // different skill to the retry id. The store still receives the optional itself.
    const QStringList content{savedTitle, savedText, file.value_or(QString())};
    if (!StorableText::isStorable(content)) {
        statusMessage = SkillEditorStatusMessage{StorableText::unstorableMessage, true};
        return;
    }
    const QString documentID = m_skillID.idFor(content);
    isSaving = true;
    statusMessage = std::nullopt;
    EditorRequest::start<SkillItem>(
        this, m_appState, [=](AppState& state) { return state.libraryStore().createSkill(savedTitle, savedText, file, documentID); },
        [](AppState& state, const SkillItem& created) {
            state.query = QString();
            state.selectedSkillID = created.id;
        },
        [this, onSaved = std::move(onSaved)](const SkillItem&) {
            m_skillID.succeeded();
            isSaving = false;
            // Comes last, since the callback may close the window whose view owns this draft.
            if (onSaved) onSaved();
        },
        [this, content, documentID](const QString& message) {
            m_skillID.failed(content, documentID);
            isSaving = false;
            statusMessage = SkillEditorStatusMessage{message, true};
        });
}
