/*
 * Replaces the accessibility layer with objects whose answers are plain public fields.
 * FakeAccessibility hands out the elements a test has placed in it, and code under test then reads
 * and writes those elements. Accepted writes change the same fields that later reads return, while
 * the call log keeps the order of reads and writes for checking.
 */
#pragma once

#include "System/Accessibility.h"

#include <QHash>
#include <QStringList>

#include <functional>

#include <memory>

// An accessible element whose answers the test sets; it records every write.
class FakeAccessibleElement final : public AccessibleElement {
public:
    std::optional<qint32> pid = 4242;
    std::optional<QString> roleValue = QStringLiteral("AXTextField");
    // An empty optional here, as in the other answers, plays an attribute that could not be read.
    std::optional<QString> subroleValue;
    std::optional<bool> settable = true;
    std::optional<QString> text = QString();
    std::optional<TextRange> selection = TextRange{0, 0};
    bool acceptsValue = true;
    // What the field shows after a write it accepted; by default the written value.
    std::function<QString(const QString& written, const QString& before)> fieldAfterWrite;
    bool acceptsSelection = true;
    // Every call, in order: "role", "setValue", ...
    QStringList calls;
    QList<TextRange> selectionWrites;
    int operationsBegun = 0;

    void beginOperation() override { ++operationsBegun; }
    // Leaves no entry in calls, and neither does beginOperation(), so expected call lists must
    // omit both.
    std::optional<qint32> processIdentifier() override { return pid; }
    std::optional<QString> role() override { return note("role", roleValue); }
    std::optional<QString> subrole() override { return note("subrole", subroleValue); }
    std::optional<bool> isValueSettable() override { return note("isValueSettable", settable); }
    std::optional<QString> value() override { return note("value", text); }
    std::optional<TextRange> selectedTextRange() override { return note("selectedTextRange", selection); }
    bool setValue(const QString& value) override {
        calls.append(QStringLiteral("setValue"));
        // A refused write is still logged but leaves the text alone. With a fieldAfterWrite that
        // cuts to three characters, writing "hello" returns true while value() then gives "hel".
        // The selection does not move with the text.
        if (acceptsValue) text = fieldAfterWrite ? fieldAfterWrite(value, text.value_or(QString())) : value;
        return acceptsValue;
    }
    bool setSelectedTextRange(TextRange range) override {
        calls.append(QStringLiteral("setSelectedTextRange"));
        selectionWrites.append(range);
        // The range is stored as given, without being checked against the length of the text.
        if (acceptsSelection) selection = range;
        return acceptsSelection;
    }
    // Counts attempts, refused ones included, because both setters log before they decide.
    int writes() const {
        return static_cast<int>(calls.count(QStringLiteral("setValue")) + calls.count(QStringLiteral("setSelectedTextRange")));
    }

private:
    template <typename T> T note(const char* call, const T& answer) {
        calls.append(QString::fromLatin1(call));
        return answer;
    }
};

// Focus as the test arranges it.
class FakeAccessibility final : public Accessibility {
public:
    std::shared_ptr<AccessibleElement> focused;
    QHash<qint32, std::shared_ptr<AccessibleElement>> focusedByProcess;
    int applicationElementsMade = 0;

    std::shared_ptr<AccessibleElement> focusedElement() override { return focused; }
    // A process with no entry gives a null pointer; it does not fall back to the desktop-wide
    // focus.
    std::shared_ptr<AccessibleElement> focusedElement(qint32 pid) override { return focusedByProcess.value(pid); }
    std::shared_ptr<AccessibleElement> applicationElement(qint32 pid) override;
};
