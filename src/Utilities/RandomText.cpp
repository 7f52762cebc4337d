#include "Utilities/RandomText.h"

#include <QRandomGenerator>

#include <algorithm>

namespace RandomText {
QString make(QLatin1StringView alphabet, int length) {
    const auto size = static_cast<quint32>(alphabet.size());
    Q_ASSERT(size > 0 && size <= 256);
    // Bytes from `limit` up would favour the first characters: they are drawn again.
    const quint32 limit = 256 - 256 % size;
    QString out;
    out.reserve(std::max(length, 0));
    auto* random = QRandomGenerator::system();
    while (out.size() < length) {
        const quint32 byte = random->generate() & 0xFF;
        if (byte >= limit) continue;
        out += alphabet[static_cast<qsizetype>(byte % size)];
    }
    return out;
}
} // namespace RandomText
