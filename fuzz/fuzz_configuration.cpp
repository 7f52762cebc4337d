// Arbitrary bytes as either configuration property list: reading never fails, and whatever is
// read, the share base address and every endpoint stay absolute http(s) addresses with a host.
#include "Services/Account/AppConfiguration.h"
#include "Services/Account/FirebaseBootstrap.h"
#include "Services/Account/PropertyListReader.h"

#include <cstdint>
#include <cstdlib>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto strings = PropertyListReader::stringValues(bytes, AppConfiguration::propertyListKeys());
    check(AppConfiguration::assemble(strings, std::nullopt));
    check(AppConfiguration::assemble(std::nullopt, strings));
    check(AppConfiguration::assemble(strings, strings));
    return 0;
}
