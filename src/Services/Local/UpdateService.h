#pragma once

#include "Models/AvailableUpdate.h"
#include "System/BrowserOpener.h"
#include "Utilities/HTTPExchange.h"
#include "Utilities/Published.h"
#include "Utilities/Sleeper.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// The updater: reads a JSON release feed, {"version": "1.2.0", "downloadPage": "https://..."},
// compares its version with the running one and, when it is newer, offers the download page. It
// downloads and runs nothing itself. The feed address is a build setting (the release-feed
// endpoint); without one no check can start. Started, it also checks in the background.
class UpdateService final : public ObservableObject {
    Q_OBJECT
public:
    // When the background checks run once started: the first a while after start-up, then daily.
    struct Schedule {
        std::chrono::milliseconds firstCheck;
        std::chrono::milliseconds interval;
    };
    static constexpr Schedule schedule{std::chrono::minutes(1), std::chrono::hours(24)};
    // The largest feed that is read; a feed is a few dozen bytes.
    static constexpr qint64 maxFeedBytes = 64 * 1024;

    // `browser` shows the download page.
    UpdateService(QUrl feed, QString currentVersion, std::shared_ptr<BrowserOpener> browser,
                  std::chrono::milliseconds timeout = HTTPExchange::transferTimeout);

    // False while no feed is set or a check runs.
    Published<bool> canCheckForUpdates{this, false};
    // The newer release the last check found; none when up to date or the check failed.
    Published<std::optional<AvailableUpdate>> availableUpdate{this};
    // The outcome of the last check, for the settings; none before the first.
    Published<std::optional<QString>> lastCheckMessage{this};
    // Whether that check failed (the feed could not be reached or read).
    Published<bool> lastCheckFailed{this, false};

    QUrl feed() const { return m_feed; }
    // Whether the feed is an http(s) address a check can read.
    bool hasFeed() const;
    QString currentVersion() const { return m_currentVersion; }

    // Starts the background checks of `schedule` (none without a feed); returns at once.
    void start(std::shared_ptr<Sleeper> sleeper = Sleeper::system());
    // Starts a check in a main-thread task when one can start; returns at once.
    void checkForUpdates();
    // The check itself; does nothing when no check can start.
    QCoro::Task<> check();
    // Opens the offered download page in the browser; false without one.
    bool openDownloadPage() const;

    // The release a feed body announces: a readable version and an http(s) download page, else
    // throws MessageError.
    static AvailableUpdate readFeed(const QByteArray& body);
    // Dotted decimal versions ("1", "1.2", "1.2.3", a leading "v" allowed); absent otherwise.
    static std::optional<QList<quint64>> parseVersion(const QString& version);
    // Negative, zero or positive as a is older than, the same as or newer than b (missing parts
    // count as 0).
    static int compareVersions(const QList<quint64>& a, const QList<quint64>& b);

private:
    QUrl m_feed;
    QString m_currentVersion;
    std::shared_ptr<BrowserOpener> m_browser;
    std::chrono::milliseconds m_timeout;
    bool m_checking = false;
    bool m_started = false;
    // Held by a running check too: its request may outlive the service.
    std::shared_ptr<QNetworkAccessManager> m_network = std::make_shared<QNetworkAccessManager>();
};
