#include "UI/Editors/SkillDraft.h"

#include "State/AppState.h"
#include "UI/Editors/SkillFileReader.h"
#include "UI/Editors/StorableText.h"
#include "Utilities/KestavineError.h"
#include "Utilities/MainTask.h"

#include <QFileInfo>
#include <QPointer>

SkillDraft::SkillDraft(AppState& appState, QObject* parent) : ObservableObject(parent), m_appState(appState) {}

bool SkillDraft::canSave() const { return !title().trimmed().isEmpty() && !text().trimmed().isEmpty() && !isSaving(); }

QString SkillDraft::detectedStats(const QString& text) {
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
    if (!read.text) {
        statusMessage = SkillEditorStatusMessage{QStringLiteral("Couldn't import that file: ") + read.problem, true};
        return;
    }
    const QFileInfo file(path);
    text = *read.text;
    sourceFilename = file.fileName();
    if (title().trimmed().isEmpty()) title = suggestedTitle(*read.text, file.completeBaseName());
    statusMessage = SkillEditorStatusMessage{QStringLiteral("Imported ") + file.fileName() + QLatin1Char('.'), false};
}

void SkillDraft::saveSkill(std::function<void()> onSaved) {
    if (!canSave()) return;
    const QString savedTitle = title().trimmed();
    const QString savedText = text().trimmed();
    const std::optional<QString> file = sourceFilename();
    const QStringList content{savedTitle, savedText, file.value_or(QString())};
    if (!StorableText::isStorable(content)) {
        statusMessage = SkillEditorStatusMessage{StorableText::unstorableMessage, true};
        return;
    }
    const QString documentID = m_skillID.idFor(content);
    isSaving = true;
    statusMessage = std::nullopt;
    QPointer<SkillDraft> self(this);
    QPointer<AppState> state(&m_appState);
    startMainTask(nullptr, [self, state, savedTitle, savedText, file, content, documentID,
                            onSaved = std::move(onSaved)]() -> QCoro::Task<> {
        if (!state) co_return;
        std::exception_ptr failure;
        SkillItem created;
        try {
            auto request = state->libraryStore().createSkill(savedTitle, savedText, file, documentID);
            created = co_await std::move(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!self) co_return;
            self->m_skillID.failed(content, documentID);
            self->isSaving = false;
            self->statusMessage = SkillEditorStatusMessage{describeError(failure), true};
            co_return;
        }
        if (state) {
            state->query = QString();
            state->selectedSkillID = created.id;
        }
        if (!self) co_return;
        self->m_skillID.succeeded();
        self->isSaving = false;
        if (onSaved) onSaved();
    });
}
