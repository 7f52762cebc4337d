#pragma once

#include "UI/Common/CardFrame.h"
#include "UI/Editors/EditorStatusMessage.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

class ThemedLabel;

// The field decoration of the editors: a rounded rectangle of the regular material edged in
// white (12 % in the prompt editors), with `content` inside it padded on all sides.
CardFrame* makeEditorField(QWidget* content, int padding, qreal radius = 14, qreal strokeOpacity = 0.12);

// A borderless single-line field drawn on an editor field (its own base stays clear).
QLineEdit* makePlainLineEdit(const QString& placeholder, const QFont& font);

// The label above a field: caption, semibold, secondary colour.
ThemedLabel* makeFieldLabel(const QString& text);

// A vertical stack with no margins of its own (or `margin` on all sides), on `owner` when given.
QVBoxLayout* makeStack(int spacing, QWidget* owner = nullptr, int margin = 0);

// The editors' status line: hidden without a message, else its text in red for a failure and in
// green for a confirmation.
void showStatusMessage(ThemedLabel* line, const std::optional<EditorStatusMessage>& status);
