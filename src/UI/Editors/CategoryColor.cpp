/*
 * Supplies the fixed category palette and turns stored colour strings into colours. The parser
 * works in one pass over the digits and gives a colour for whatever it is handed, so callers need
 * no error path.
 */
#include "UI/Editors/CategoryColor.h"

#include <limits>

const QList<CategoryColor>& CategoryColor::all() {
    static const QList<CategoryColor> palette{
        {QStringLiteral("Purple"), QStringLiteral("#8b5cf6")}, {QStringLiteral("Blue"), QStringLiteral("#3b82f6")},
        {QStringLiteral("Green"), QStringLiteral("#10b981")},  {QStringLiteral("Pink"), QStringLiteral("#ec4899")},
        {QStringLiteral("Orange"), QStringLiteral("#f97316")}, {QStringLiteral("Red"), QStringLiteral("#ef4444")},
    };
    return palette;
}

QColor colorFromHex(QStringView hex) {
    while (hex.startsWith(u'#')) hex = hex.mid(1);
    while (hex.endsWith(u'#')) hex.chop(1);
    qsizetype i = 0;
    while (i < hex.size() && hex[i].isSpace()) ++i;
    // Without this skip the "x" would end the scan and "0x10" would read as 0.
    if (i + 1 < hex.size() && hex[i] == u'0' && (hex[i + 1] == u'x' || hex[i + 1] == u'X')) i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (; i < hex.size(); ++i) {
        const char16_t c = hex[i].unicode();
        const int digit = (c >= u'0' && c <= u'9')   ? c - u'0'
                        : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                        : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                   : -1;
        if (digit < 0) break;
        // If any of the top four bits is set, the next shift would push them out. The scan still
        // goes on to the end, and the result is replaced afterwards, giving white.
        if (value > (std::numeric_limits<quint64>::max() >> 4)) overflow = true;
        value = (value << 4) | quint64(digit);
    }
    if (overflow) value = std::numeric_limits<quint64>::max();
    // "#8b5cf6" gives 139, 92, 246. Short forms are not expanded: "#fff" is the number 0x000fff
    // and gives 0, 15, 255.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}
