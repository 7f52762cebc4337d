#pragma once

#include <QString>
#include <QUuid>

// A one-shot request to insert text at the caret of a prompt body view; the view applies each
// id once.
struct TextInsertionCommand {
    QUuid id;
    QString text;

    static TextInsertionCommand make(QString text) { return {QUuid::createUuid(), std::move(text)}; }
    friend bool operator==(const TextInsertionCommand&, const TextInsertionCommand&) = default;
};
