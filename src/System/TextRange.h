#pragma once

#include <QtGlobal>

// A text range of an accessible element: location and length in UTF-16 code units of the
// element's value. The accessibility role converts from whatever unit the toolkit counts in.
struct TextRange {
    qint64 location = 0;
    qint64 length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};
