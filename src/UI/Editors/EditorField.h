#pragma once

#include "UI/Common/CardFrame.h"

#include <QLineEdit>

// The field decoration of the editors: a rounded rectangle of the regular material edged in
// white (12 % in the prompt editors), with `content` inside it padded on all sides.
CardFrame* makeEditorField(QWidget* content, int padding, qreal radius = 14, qreal strokeOpacity = 0.12);

// A borderless single-line field drawn on an editor field (its own base stays clear).
QLineEdit* makePlainLineEdit(const QString& placeholder, const QFont& font);
