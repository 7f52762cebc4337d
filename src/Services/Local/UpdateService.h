#pragma once

#include "Models/AvailableUpdate.h"
#include "System/BrowserOpener.h"
#include "Utilities/HTTPExchange.h"
#include "Utilities/Published.h"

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
// endpoint); without one no check can start.
class UpdateService final : public ObservableObject {
    Q_OBJECT
public:
    // `browser` shows the download page.
    UpdateService(QUrl feed, QString currentVersion, std::shared_ptr<BrowserOpener> browser,
                  std::chrono::milliseconds timeout = HTTPExchange::transferTimeout);

    // False while no feed is set or a check runs.
    Published<bool> canCheckForUpdates{this, false};
    // The newer release the last check found; none when up to date or the check failed.
    Published<std::optional<AvailableUpdate>> availableUpdate{this};
    // The outcome of the last check, for the settings; none before the first.
    Published<std::optional<QString>> lastCheckMessage{this};

    QUrl feed() const { return m_feed; }
    QString currentVersion() const { return m_currentVersion; }

    // Starts a check in a main-thread task when one can start; returns at once.
    void checkForUpdates();
    // The check itself; does nothing when no check can start.
    QCoro::Task<> check();
    // Opens the offered download page in the browser; false without one.
    bool openDownloadPage() const;

    // Dotted decimal versions ("1", "1.2", "1.2.3", a leading "v" allowed); absent otherwise.
    static std::optional<QList<quint64>> parseVersion(const QString& version);
    // Negative, zero or positive as a is older than, the same as or newer than b (missing parts
    // count as 0).
    static int compareVersions(const QList<quint64>& a, const QList<quint64>& b);

private:
    bool feedIsSet() const;

    QUrl m_feed;
    QString m_currentVersion;
    std::shared_ptr<BrowserOpener> m_browser;
    std::chrono::milliseconds m_timeout;
    bool m_checking = false;
    // Held by a running check too: its request may outlive the service.
    std::shared_ptr<QNetworkAccessManager> m_network = std::make_shared<QNetworkAccessManager>();
};
