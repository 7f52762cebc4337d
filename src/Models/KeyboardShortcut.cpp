/*
 * Converts a key code and its modifier flags into a hot-key mask, a readable label and a JSON
 * object, and reads that object back. The label joins the modifier symbols with the name from
 * displayString. Reading passes both fields through wholeNumber, and one bad field rejects the
 * whole shortcut, so callers never get a half-read one.
 */
#include "Models/KeyboardShortcut.h"

#include <QJsonValue>

#include <limits>

// Translates flag by flag, so bits outside the four known flags are dropped. The default shortcut,
// 0x20000 | 0x100000, becomes 0x200 | 0x100 = 0x300.
quint32 KeyboardShortcut::carbonModifiers() const {
    quint32 mask = 0;
    if (modifiers & commandFlag) mask |= 0x100;
    if (modifiers & shiftFlag) mask |= 0x200;
    if (modifiers & optionFlag) mask |= 0x800;
    if (modifiers & controlFlag) mask |= 0x1000;
    return mask;
}

QString KeyboardShortcut::displayLabel() const {
    QString label;
    // The symbols are appended in this fixed order, whatever the bit values: key 35 with shift and
    // command gives ⇧⌘P.
    if (modifiers & controlFlag) label += QChar(0x2303);
    if (modifiers & optionFlag) label += QChar(0x2325);
    if (modifiers & shiftFlag) label += QChar(0x21E7);
    if (modifiers & commandFlag) label += QChar(0x2318);
    return label + displayString(keyCode);
}

QString KeyboardShortcut::displayString(quint32 keyCode) {
    switch (keyCode) {
    case 36: return QString(QChar(0x21A9));
    case 48: return QString(QChar(0x21E5));
    case 49: return QStringLiteral("Space");
    case 51: return QString(QChar(0x232B));
    case 53: return QString(QChar(0x238B));
    case 123: return QString(QChar(0x2190));
    case 124: return QString(QChar(0x2192));
    case 125: return QString(QChar(0x2193));
    case 126: return QString(QChar(0x2191));
    case 0: return QStringLiteral("A");
    case 1: return QStringLiteral("S");
    case 2: return QStringLiteral("D");
    case 3: return QStringLiteral("F");
    case 4: return QStringLiteral("H");
    case 5: return QStringLiteral("G");
    case 6: return QStringLiteral("Z");
    case 7: return QStringLiteral("X");
    case 8: return QStringLiteral("C");
    case 9: return QStringLiteral("V");
    case 11: return QStringLiteral("B");
    case 12: return QStringLiteral("Q");
    case 13: return QStringLiteral("W");
    case 14: return QStringLiteral("E");
    case 15: return QStringLiteral("R");
    case 16: return QStringLiteral("Y");
    case 17: return QStringLiteral("T");
    case 31: return QStringLiteral("O");
    case 32: return QStringLiteral("U");
    case 34: return QStringLiteral("I");
    case 35: return QStringLiteral("P");
    case 37: return QStringLiteral("L");
    case 38: return QStringLiteral("J");
    case 40: return QStringLiteral("K");
    case 45: return QStringLiteral("N");
    case 46: return QStringLiteral("M");
    // Codes follow key positions, not the alphabet, so each needs its own case. One without a case
    // still gets a visible name: 18 gives "Key 18".
    default: return QStringLiteral("Key %1").arg(keyCode);
    }
}

QJsonObject KeyboardShortcut::toJson() const {
    // Qt's JSON keeps integers exactly up to the qint64 range; beyond it only a double is left.
    const QJsonValue mods = modifiers <= quint64(std::numeric_limits<qint64>::max())
                                ? QJsonValue(static_cast<qint64>(modifiers))
                                : QJsonValue(static_cast<double>(modifiers));
    return QJsonObject{{QStringLiteral("keyCode"), static_cast<qint64>(keyCode)}, {QStringLiteral("modifiers"), mods}};
}

namespace {
// A JSON number that is a whole number within [0, max], read exactly.
std::optional<quint64> wholeNumber(const QJsonValue& v, quint64 max) {
    if (!v.isDouble()) return std::nullopt;
    // The default must lie outside the accepted range: toInteger returns it for a fraction or a
    // number beyond qint64, and the negative test below then rejects it. So 1.5 yields nothing and
    // 35 passes.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 i = v.toInteger(none);
    if (i < 0 || static_cast<quint64>(i) > max) return std::nullopt;
    return static_cast<quint64>(i);
}
} // namespace

std::optional<KeyboardShortcut> KeyboardShortcut::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    // A missing key reads as undefined, which wholeNumber refuses. The quint32 limit keeps the
    // later cast lossless: 4294967296 is rejected instead of wrapping to key code 0.
    const auto key = wholeNumber(o.value(QStringLiteral("keyCode")), std::numeric_limits<quint32>::max());
    const auto mods = wholeNumber(o.value(QStringLiteral("modifiers")), std::numeric_limits<quint64>::max());
    if (!key || !mods) return std::nullopt;
    return KeyboardShortcut{static_cast<quint32>(*key), *mods};
}
