#pragma once

#include "Models/PromptItem.h"

#include <QHash>
#include <QMap>
#include <QString>

// A prompt ready for delivery: its final text and the variable values used.
struct RenderedPrompt {
    PromptItem prompt;
    QString text;
    QMap<QString, QString> variables;

    friend bool operator==(const RenderedPrompt&, const RenderedPrompt&) = default;
};
size_t qHash(const RenderedPrompt& rendered, size_t seed = 0);
