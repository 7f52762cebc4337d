// Arbitrary text to the template parser and renderer. The parser's placeholders must be exactly
// the matches of the placeholder expression, names must be trimmed, distinct and brace-free, and
// rendering without values must return the text unchanged.
#include "Utilities/PromptTemplateParser.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses UTF-8 text or raw UTF-16 code units (lone surrogates included).
    QString text;
    if (data[0] & 1)
        text = QString(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));
    else
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const auto placeholders = PromptTemplateParser::placeholders(text);
    static const QRegularExpression expression(QStringLiteral("\\{\\{([^{}]+)\\}\\}"));
    if (text.isValidUtf16()) {
        qsizetype k = 0;
        for (auto it = expression.globalMatch(text); it.hasNext(); ++k) {
            const auto match = it.next();
            if (k >= placeholders.size() || placeholders[k].start != match.capturedStart() ||
                placeholders[k].length != match.capturedLength() ||
                placeholders[k].name != match.captured(1).trimmed())
                std::abort();
        }
        if (k != placeholders.size()) std::abort();
    }

    const auto variables = PromptTemplateParser::variables(text);
    QMap<QString, QString> values;
    for (qsizetype i = 0; i < variables.size(); ++i) {
        const QString& name = variables[i].name;
        if (name.isEmpty() || name != name.trimmed() || name.contains(u'{') || name.contains(u'}')) std::abort();
        for (qsizetype j = 0; j < i; ++j)
            if (variables[j].name == name) std::abort();
        // Empty values, plain values and values holding the next variable's placeholder.
        switch (i % 3) {
        case 0: values.insert(name, QString()); break;
        case 1: values.insert(name, QLatin1Char('<') + name + QLatin1Char('>')); break;
        default:
            values.insert(name, i + 1 < variables.size() ? QStringLiteral("{{%1}}").arg(variables[i + 1].name)
                                                         : QStringLiteral("{{%1}}").arg(name));
        }
    }
    if (PromptTemplateParser::render(text, {}) != text) std::abort();
    // Replacing with a value that holds no braces leaves none of that variable's placeholders.
    if (!variables.isEmpty()) {
        const QString& first = variables.first().name;
        const QString rendered = PromptTemplateParser::render(text, {{first, QStringLiteral("x")}});
        for (const auto& p : PromptTemplateParser::placeholders(rendered))
            if (p.name == first) std::abort();
    }
    (void)PromptTemplateParser::render(text, values);
    return 0;
}
