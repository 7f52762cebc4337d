/*
 * Pins down how prompt templates are parsed: variables() lists the distinct names in a text,
 * render() puts values in their place, and placeholders() reports where each match lies. The first
 * two run on data rows, which Qt Test feeds to a slot from the function of the same name ending in
 * _data. The last is compared with a regular expression on random texts, so a change to the syntax
 * has to be made in both the scanner and that expression.
 */
#include "Utilities/PromptTemplateParser.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

class tst_PromptTemplateParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void variables_data();
    void variables();
    void render_data();
    void render();
    void placeholdersMatchTheExpression();
};

using Values = QMap<QString, QString>;

void tst_PromptTemplateParser::variables_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none") << "plain text" << QStringList();
    QTest::newRow("first appearance order") << "{{a}} {{b}} {{a}}" << QStringList{"a", "b"};
    QTest::newRow("spaces inside, listed once") << "{{ name }} and {{name}}" << QStringList{"name"};
    QTest::newRow("inner space kept") << "{{first  name}}" << QStringList{"first  name"};
    QTest::newRow("case sensitive") << "{{Name}} {{name}}" << QStringList{"Name", "name"};
    QTest::newRow("empty braces") << "{{}}" << QStringList();
    // A blank name still counts as a match for placeholders(), but it trims to nothing, so
    // variables() must leave it out.
    QTest::newRow("only spaces") << "{{   }}" << QStringList();
    QTest::newRow("inner closing brace") << "{{a}b}}" << QStringList();
    QTest::newRow("inner opening brace") << "{{a{b}}" << QStringList{};
    // A name can't contain a brace, so the match starts at the second opening brace and one brace
    // is left over on either side.
    QTest::newRow("triple braces") << "{{{name}}}" << QStringList{"name"};
    QTest::newRow("line break inside kept") << "{{first\nname}}" << QStringList{"first\nname"};
    QTest::newRow("line breaks at the ends trimmed") << "{{\n\tname\r\n}}" << QStringList{"name"};
    QTest::newRow("unicode white space trimmed") << QString::fromUtf8("{{\u00a0name\u3000\u2028}}") << QStringList{"name"};
    QTest::newRow("zero-width space is not white space") << QString::fromUtf8("{{\u200bname}}")
                                                         << QStringList{QString::fromUtf8("\u200bname")};
    // The third opening brace ends the first attempt, and scanning has to start again there to
    // find b.
    QTest::newRow("unclosed then closed") << "{{a {{b}}" << QStringList{"b"};
    QTest::newRow("adjacent") << "{{a}}{{b}}" << QStringList{"a", "b"};
    QTest::newRow("non-BMP name") << QString::fromUtf8("{{😀}}") << QStringList{QString::fromUtf8("😀")};
}

void tst_PromptTemplateParser::variables() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QStringList actual;
    for (const VariableToken& t : PromptTemplateParser::variables(text)) actual << t.name;
    QCOMPARE(actual, names);
}

void tst_PromptTemplateParser::render_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("rendered");
    QTest::newRow("empty map keeps placeholders") << "Hi {{name}}, {{ x }}" << Values{} << "Hi {{name}}, {{ x }}";
    QTest::newRow("both forms replaced") << "{{ name }}/{{name}}/{{\nname\n}}" << Values{{"name", "Ann"}} << "Ann/Ann/Ann";
    QTest::newRow("empty value removes") << "a {{x}} b" << Values{{"x", ""}} << "a  b";
    QTest::newRow("missing value keeps") << "{{a}} {{b}}" << Values{{"a", "1"}} << "1 {{b}}";
    QTest::newRow("value not trimmed") << "[{{a}}]" << Values{{"a", "  1 "}} << "[  1 ]";
    QTest::newRow("triple braces keep the outer ones") << "{{{name}}}" << Values{{"name", "v"}} << "{v}";
    QTest::newRow("own placeholder in value stays") << "{{a}}" << Values{{"a", "x{{a}}y"}} << "x{{a}}y";
    // Values go in name by name, in order of first appearance: a turns the text into "{{b}}
    // {{b}}", then b turns that into "B B".
    QTest::newRow("later placeholder in earlier value replaced") << "{{a}} {{b}}" << Values{{"a", "{{b}}"}, {"b", "B"}}
                                                                   << "B B";
    // Here a is finished before b brings in a new {{a}}, so that one stays.
    QTest::newRow("earlier placeholder in later value stays") << "{{a}} {{b}}" << Values{{"a", "A"}, {"b", "{{a}}"}}
                                                                << "A {{a}}";
    QTest::newRow("unknown names have no effect") << "{{a}}" << Values{{"z", "Z"}, {"{{a}}", "Q"}} << "{{a}}";
    QTest::newRow("stray braces untouched") << "{ {{}} }} {{ }} {{a}b}}" << Values{{"a", "A"}, {"", "E"}, {" ", "S"}}
                                            << "{ {{}} }} {{ }} {{a}b}}";
    QTest::newRow("case sensitive") << "{{Name}} {{name}}" << Values{{"name", "n"}} << "{{Name}} n";
    // Values are inserted literally; a regular expression replacement would read \1 as a back
    // reference.
    QTest::newRow("regex and escape characters in value") << "{{a}}" << Values{{"a", "\\1 $1 \\\\"}} << "\\1 $1 \\\\";
}

void tst_PromptTemplateParser::render() {
    QFETCH(QString, text);
    // The alias is needed because the comma in QMap<QString, QString> would split the macro's
    // arguments.
    QFETCH(Values, values);
    QFETCH(QString, rendered);
    QCOMPARE(PromptTemplateParser::render(text, values), rendered);
}

// The hand-written scanner against the expression itself, on random texts of braces, letters
// and white space.
void tst_PromptTemplateParser::placeholdersMatchTheExpression() {
    const QRegularExpression expression(QStringLiteral("\\{\\{([^{}]+)\\}\\}"));
    // Half of the eight characters are braces, so that short texts often contain pairs, near
    // misses and nested openings.
    const QString alphabet = QStringLiteral("{{}}ab \n");
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int length = rng.bounded(24);
        for (int i = 0; i < length; ++i) text += alphabet[rng.bounded(alphabet.size())];
        const auto found = PromptTemplateParser::placeholders(text);
        // Counts the expression's matches and outlives the loop for the final size check.
        qsizetype k = 0;
        for (auto it = expression.globalMatch(text); it.hasNext(); ++k) {
            const auto m = it.next();
            // Must come before found[k] is read, since the scanner may have found fewer matches.
            QVERIFY2(k < found.size(), qPrintable(text));
            QCOMPARE(found[k].start, m.capturedStart());
            QCOMPARE(found[k].length, m.capturedLength());
            // Start and length cover the braces and the untrimmed name, while the name is trimmed:
            // "{{ a }}" gives 0, 7 and "a".
            QCOMPARE(found[k].name, m.captured(1).trimmed());
        }
        // Catches placeholders that the scanner reports beyond the expression's last match.
        QCOMPARE(k, found.size());
    }
}

QTEST_GUILESS_MAIN(tst_PromptTemplateParser)
#include "tst_PromptTemplateParser.moc"
