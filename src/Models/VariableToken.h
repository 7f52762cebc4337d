#pragma once

#include <QHash>
#include <QString>

// One placeholder name found in a prompt text (trimmed, never empty). Made only by the parser.
struct VariableToken {
    QString name;

    friend bool operator==(const VariableToken&, const VariableToken&) = default;
};
inline size_t qHash(const VariableToken& token, size_t seed = 0) { return qHash(token.name, seed); }
