#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// The global shortcut that opens the picker: a macOS virtual key code (the key's ANSI position)
// and the application framework's modifier flags.
struct KeyboardShortcut {
    static constexpr quint64 shiftFlag = 0x20000;
    static constexpr quint64 controlFlag = 0x40000;
    static constexpr quint64 optionFlag = 0x80000;
    static constexpr quint64 commandFlag = 0x100000;

    quint32 keyCode = 0;
    quint64 modifiers = 0;

    friend bool operator==(const KeyboardShortcut&, const KeyboardShortcut&) = default;

    // Shift-Command-P.
    static KeyboardShortcut defaultShortcut() { return {35, shiftFlag | commandFlag}; }

    // The hot-key modifier mask: command 0x100, shift 0x200, option 0x800, control 0x1000.
    quint32 carbonModifiers() const;
    // "⌃⌥⇧⌘" for the flags that are set, then the key's name.
    QString displayLabel() const;
    static QString displayString(quint32 keyCode);

    // Stored form: {"keyCode": n, "modifiers": n}.
    QJsonObject toJson() const;
    static std::optional<KeyboardShortcut> fromJson(const QJsonValue& json);
};
inline size_t qHash(const KeyboardShortcut& s, size_t seed = 0) { return qHashMulti(seed, s.keyCode, s.modifiers); }
