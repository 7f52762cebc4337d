// Arbitrary bytes, at most as many as the update check reads, as the release feed: a feed
// announces a dotted version and an http(s) download page with a host, or the check fails with
// its message; the version compares with the running one either way round.
#include "FuzzSupport.h"

#include "Services/Local/UpdateService.h"
#include "Utilities/MessageError.h"

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (qint64(size) > UpdateService::maxFeedBytes) return 0; // the check stops reading there
    AvailableUpdate release;
    try {
        release = UpdateService::readFeed(FuzzSupport::bytes(data, size));
    } catch (const MessageError& error) {
        require(error.errorDescription() == QStringLiteral("The release feed could not be read."));
        return 0;
    }
    const QUrl& page = release.downloadPage;
    require(page.isValid() && !page.host().isEmpty() &&
            (page.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
             page.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0));
    const auto latest = UpdateService::parseVersion(release.version);
    require(latest && !latest->isEmpty());
    const auto current = UpdateService::parseVersion(QStringLiteral(KESTAVINE_VERSION));
    require(current.has_value());
    require(UpdateService::compareVersions(*latest, *current) == -UpdateService::compareVersions(*current, *latest));
    require(UpdateService::compareVersions(*latest, *latest) == 0);
    return 0;
}
