#pragma once

#include <QString>

#include <optional>
#include <vector>

class QTextDocument;

// Keeps a text exactly as the user gave it in step with the QTextDocument that shows it.
//
// The document keeps paragraphs, not line endings: CR, LF, CRLF, U+2029 (and Qt's two frame
// marks) each become one block break, so reading the document back would silently turn a stored
// CRLF into LF. Here the text is the master: every change of the document is carried into the
// text at its place (block breaks the user typed become LF; a paste keeps what was pasted), and
// the rest of the text stays as it was. Positions of the text and of the document differ only by
// the CRLF pairs before them, which count two units in the text and one in the document.
class PlainTextBinding {
public:
    explicit PlainTextBinding(QTextDocument* document);

    const QString& text() const { return m_text; }

    // Makes the document show `text` by one undoable edit of only the stretch that differs, so a
    // caret outside it stays where it was. False when the document already shows it.
    bool show(const QString& text);
    // Carries a change the document reported (QTextDocument::contentsChange) into the text.
    // False when the text did not change (a change of formats only).
    bool documentChanged(int position, int removed, int added);
    // The next change that inserts exactly this text (a paste, an insertion) keeps it as given.
    void expectInsertion(const QString& typed) { m_expected = typed; }
    // True while show() edits the document; the document's reports are then ours.
    bool isShowing() const { return m_showing; }

    // Positions in UTF-16 units. A text position inside a CRLF pair maps to its block break.
    qsizetype toText(int documentPosition) const;
    int toDocument(qsizetype textPosition) const;

private:
    QString documentForm(qsizetype from, qsizetype to) const;
    void replace(qsizetype from, qsizetype to, const QString& replacement, bool pairsFromReplacement);
    qsizetype pairsBefore(qsizetype textPosition) const;

    QTextDocument* m_document;
    QString m_text;
    // Text index of the CR of each CRLF the document shows as one block break, ascending.
    std::vector<qsizetype> m_pairs;
    int m_documentLength = 0; // without the document's final block break
    bool m_showing = false;
    std::optional<QString> m_expected;
};
