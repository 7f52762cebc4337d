#pragma once

#include "Models/VariableToken.h"

#include <QList>
#include <QMap>
#include <QString>

// The one parser and renderer of {{name}} placeholders.
namespace PromptTemplateParser {

// One placeholder as found in a text: two opening braces, one or more characters that are not
// braces (line breaks included), two closing braces.
struct Placeholder {
    qsizetype start = 0;  // index of the first opening brace
    qsizetype length = 0; // braces included
    QString name;         // the inner text trimmed of white space; may be empty
};

// Every placeholder of `text`, left to right, never overlapping (also those whose name is empty).
QList<Placeholder> placeholders(const QString& text);

// Each distinct non-empty name once, in order of first appearance.
QList<VariableToken> variables(const QString& text);

// Replaces the placeholders of each listed variable that has a value, variable by variable in
// list order; a variable without a value keeps its placeholders as written.
QString render(const QString& text, const QMap<QString, QString>& values);

} // namespace PromptTemplateParser
