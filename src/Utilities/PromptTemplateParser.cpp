#include "Utilities/PromptTemplateParser.h"

#include <QSet>

namespace PromptTemplateParser {

// The same matches as the expression \{\{([^{}]+)\}\} searched left to right: the run of
// non-brace characters after "{{" cannot be shortened into a match, so no backtracking is needed.
QList<Placeholder> placeholders(const QString& text) {
    QList<Placeholder> found;
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    qsizetype i = 0;
    while (i + 5 <= n) {
        if (s[i] != u'{' || s[i + 1] != u'{') {
            ++i;
            continue;
        }
        qsizetype j = i + 2;
        while (j < n && s[j] != u'{' && s[j] != u'}') ++j;
        if (j > i + 2 && j + 1 < n && s[j] == u'}' && s[j + 1] == u'}') {
            // QString::trimmed() removes exactly the Unicode white space and line breaks.
            found.append({i, j + 2 - i, QStringView(s + i + 2, j - i - 2).trimmed().toString()});
            i = j + 2;
        } else {
            ++i;
        }
    }
    return found;
}

QList<VariableToken> variables(const QString& text) {
    QList<VariableToken> tokens;
    QSet<QString> seen;
    for (const Placeholder& p : placeholders(text)) {
        if (p.name.isEmpty() || seen.contains(p.name)) continue;
        seen.insert(p.name);
        tokens.append(VariableToken{p.name});
    }
    return tokens;
}

QString render(const QString& text, const QMap<QString, QString>& values) {
    QString working = text;
    for (const VariableToken& token : variables(text)) {
        const auto value = values.constFind(token.name);
        if (value == values.cend()) continue;
        // Placeholders are found in the working copy as it stands, so a later variable's
        // placeholder inside an earlier value is replaced too; the value itself is not searched
        // again for this name.
        QString next;
        qsizetype copied = 0;
        bool replaced = false;
        for (const Placeholder& p : placeholders(working)) {
            if (p.name != token.name) continue;
            next.append(QStringView(working).mid(copied, p.start - copied));
            next.append(*value);
            copied = p.start + p.length;
            replaced = true;
        }
        if (!replaced) continue;
        next.append(QStringView(working).mid(copied));
        working = std::move(next);
    }
    return working;
}

} // namespace PromptTemplateParser
