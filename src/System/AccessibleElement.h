#pragma once

#include "System/TextRange.h"

#include <QString>

#include <optional>

// An element of another application's accessibility tree (the accessibility role implements
// it). Holders keep a shared reference for as long as they need the element.
//
// Every call asks the other application and may fail; a failure is an absent value or false.
// An implementation gives up on an application that does not answer: the first call that times
// out abandons the element, and every later call fails at once until the next operation starts.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    // Starts a new operation (a capture or one delivery): an element abandoned during an earlier
    // operation is asked again.
    virtual void beginOperation() {}

    virtual std::optional<qint32> processIdentifier() = 0;
    // Role and subrole in the system's own names ("AXTextField", "AXTextArea", "AXApplication",
    // subrole "AXSecureTextField", ...).
    virtual std::optional<QString> role() = 0;
    virtual std::optional<QString> subrole() = 0;
    // Whether the value can be written; absent when the element could not be asked.
    virtual std::optional<bool> isValueSettable() = 0;
    virtual std::optional<QString> value() = 0;
    virtual std::optional<TextRange> selectedTextRange() = 0;
    virtual bool setValue(const QString& value) = 0;
    virtual bool setSelectedTextRange(TextRange range) = 0;
};
