// Arbitrary bytes as either configuration property list: reading never fails (nor crashes, nor
// runs out of memory), and whatever is read, the share base address and every endpoint stay
// absolute http(s) addresses with a host.
//
// An input that starts with the byte 0x01 is a recipe instead, so that small inputs reach the
// large and deeply nested lists that broke the reader: a 32-bit little-endian count, then five
// pieces separated by 0xFF (prefix, opening, middle, closing, suffix), read as
// prefix + opening * count + middle + closing * count + suffix, at most 4 MiB.
#include "Services/Account/AppConfiguration.h"
#include "Services/Account/FirebaseBootstrap.h"
#include "Services/Account/PropertyListReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void requireWebAddress(const QUrl& url, bool mayBeEmpty) {
    if (mayBeEmpty && url.isEmpty()) return;
    const bool ok = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
                    !url.host().isEmpty();
    if (!ok) std::abort();
}

void check(const AppConfiguration& c) {
    requireWebAddress(c.publicShareBaseURL, false);
    for (const QUrl* u : {&c.endpoints.authorization, &c.endpoints.token, &c.endpoints.identity,
                          &c.endpoints.secureToken, &c.endpoints.firestore})
        requireWebAddress(*u, false);
    requireWebAddress(c.endpoints.functions, true);
    requireWebAddress(c.endpoints.releaseFeed, true);
    if (c.firebase.isConfigured() == FirebaseBootstrap::message(c, QStringLiteral("/config")).has_value()) std::abort();
}

QByteArray expand(const uint8_t* data, size_t size) {
    constexpr qsizetype limit = 4 * 1024 * 1024;
    if (size < 5) return {};
    uint32_t count = 0;
    std::memcpy(&count, data + 1, 4);
    const QList<QByteArray> pieces =
        QByteArray(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5)).split('\xff');
    const QByteArray& opening = pieces.value(1);
    const QByteArray& closing = pieces.value(3);
    const qsizetype fixed = pieces.value(0).size() + pieces.value(2).size() + pieces.value(4).size();
    const qsizetype unit = opening.size() + closing.size();
    if (unit > 0) count = uint32_t(std::min<qsizetype>(count, (limit - std::min(fixed, limit)) / unit));
    return pieces.value(0) + opening.repeated(count) + pieces.value(2) + closing.repeated(count) + pieces.value(4);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = size > 0 && data[0] == 0x01 ? expand(data, size)
                                                         : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto strings = PropertyListReader::stringValues(bytes, AppConfiguration::propertyListKeys());
    check(AppConfiguration::assemble(strings, std::nullopt));
    check(AppConfiguration::assemble(std::nullopt, strings));
    check(AppConfiguration::assemble(strings, strings));
    return 0;
}
