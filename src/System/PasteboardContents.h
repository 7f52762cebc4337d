#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The contents of one selection: every readable format with its data, in the owner's order.
struct PasteboardContents {
    QList<std::pair<QString, QByteArray>> formats;

    bool isEmpty() const { return formats.isEmpty(); }
    friend bool operator==(const PasteboardContents&, const PasteboardContents&) = default;
};
