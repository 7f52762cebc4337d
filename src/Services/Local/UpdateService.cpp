/*
 * Fetches the release feed, compares its version with the running one and publishes the outcome.
 * The background loop of start() and the user's checkForUpdates() both lead to check(), where
 * m_checking admits one run at a time. The body goes through readFeed(), then the versions through
 * parseVersion() and compareVersions(). Failures inside the request or the parsing become a
 * published message instead of reaching the caller. The service may be destroyed while a coroutine
 * is suspended, so the coroutines hold it by QPointer and test that before using members again.
 */
#include "Services/Local/UpdateService.h"

#include "Utilities/KestavineError.h"
#include "Utilities/MainTask.h"
#include "Utilities/MessageError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

namespace {
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !url.host().isEmpty();
}
} // namespace

AvailableUpdate UpdateService::readFeed(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // A document that failed to parse gives an empty object, so both lookups are defined and the
    // test below can cover every case at once.
    const QJsonObject feed = doc.object();
    const QJsonValue versionValue = feed.value(QStringLiteral("version"));
    const QJsonValue pageValue = feed.value(QStringLiteral("downloadPage"));
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !versionValue.isString() || !pageValue.isString())
        throw MessageError(QStringLiteral("The release feed could not be read."));
    const QUrl page(pageValue.toString(), QUrl::StrictMode);
    if (!parseVersion(versionValue.toString()) || !isWebAddress(page))
        throw MessageError(QStringLiteral("The release feed could not be read."));
    return AvailableUpdate{versionValue.toString(), page};
}

UpdateService::UpdateService(QUrl feed, QString currentVersion, std::shared_ptr<BrowserOpener> browser,
                             std::chrono::milliseconds timeout)
    : m_feed(std::move(feed)), m_currentVersion(std::move(currentVersion)), m_browser(std::move(browser)),
      m_timeout(timeout) {
    canCheckForUpdates = hasFeed();
}

bool UpdateService::hasFeed() const { return isWebAddress(m_feed); }

std::optional<QList<quint64>> UpdateService::parseVersion(const QString& version) {
    // Nine digits at most per part keep the conversion to quint64 from overflowing. The capture
    // leaves out the "v": v1.2.3 gives 1, 2, 3, while 1.2-beta does not match.
    static const QRegularExpression pattern(QStringLiteral("^v?(\\d{1,9}(?:\\.\\d{1,9})*)$"));
    const auto match = pattern.match(version);
    if (!match.hasMatch()) return std::nullopt;
    QList<quint64> parts;
    for (const QString& part : match.captured(1).split(QLatin1Char('.'))) parts.append(part.toULongLong());
    return parts;
}

int UpdateService::compareVersions(const QList<quint64>& a, const QList<quint64>& b) {
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Parts compare as numbers, with 0 for a missing one: 1.10 is newer than 1.9 because 10
        // exceeds 9, and 1.2 equals 1.2.0.
        const quint64 x = i < a.size() ? a[i] : 0;
        const quint64 y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

void UpdateService::start(std::shared_ptr<Sleeper> sleeper) {
    // A second call returns here, so one service runs at most one background loop.
    if (m_started || !hasFeed()) return;
    m_started = true;
    startMainTask(this, [self = QPointer<UpdateService>(this), sleeper]() -> QCoro::Task<> {
        std::chrono::milliseconds wait = schedule.firstCheck;
        while (self) {
            co_await sleeper->sleep(wait);
            if (!self) co_return;
            // A check the user started meanwhile counts; this one is then skipped.
            co_await self->check();
            // The interval is counted from the end of a check, not from its start.
            wait = schedule.interval;
        }
    });
}

void UpdateService::checkForUpdates() {
    if (!canCheckForUpdates()) return;
    startMainTask(this, [self = QPointer<UpdateService>(this)]() -> QCoro::Task<> {
        if (self) co_await self->check();
    });
}

QCoro::Task<> UpdateService::check() {
    if (m_checking || !hasFeed()) co_return;
    // Set before the first suspension, so a call made while the request is pending returns at
    // once.
    m_checking = true;
    canCheckForUpdates = false;
    QPointer<UpdateService> self(this);

    std::optional<AvailableUpdate> found;
    QString message;
    bool failed = false;
    try {
        QNetworkRequest request(m_feed);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        const std::shared_ptr<QNetworkAccessManager> network = m_network;
        // However slowly the feed comes, a check ends within its time-out.
        const std::optional<HTTPExchange::Answer> answer = co_await HTTPExchange::send(
            *network, request, "GET", QByteArray(), m_timeout, HTTPExchange::Limits{maxFeedBytes, m_timeout});
        if (!self) co_return;
        // No answer counts as status 0 and takes the same failure path as an HTTP error.
        const int status = answer ? answer->statusCode : 0;
        if (status != 200)
            throw MessageError(QStringLiteral("The release feed answered with HTTP status %1.").arg(status));
        AvailableUpdate release = readFeed(answer->body);
        const auto latest = parseVersion(release.version);
        const auto current = parseVersion(m_currentVersion);
        // Dereferencing latest is valid because readFeed() has already refused a version that does
        // not parse. A running version that does not parse counts as older, so the release is
        // offered.
        if (!current || compareVersions(*latest, *current) > 0) {
            message = QStringLiteral("Kestavine %1 is available.").arg(release.version);
            found = std::move(release);
        } else {
            message = QStringLiteral("Kestavine %1 is up to date.").arg(m_currentVersion);
        }
    } catch (...) {
        message = QStringLiteral("Couldn't check for updates: ") + describeError(std::current_exception());
        failed = true;
    }
    // Needed again here because a request that throws skips the test inside the try block.
    if (!self) co_return;
    // After a failure found is empty, so an update offered by an earlier check is withdrawn.
    availableUpdate = found;
    lastCheckFailed = failed;
    lastCheckMessage = message;
    // Cleared before canCheckForUpdates turns true, so a subscriber that reacts by starting a
    // check is not turned away by the flag.
    m_checking = false;
    canCheckForUpdates = hasFeed();
}

bool UpdateService::openDownloadPage() const {
    const auto& update = availableUpdate.get();
    return update && m_browser && m_browser->open(update->downloadPage);
}
