/*
 * Turns the state into a line of display text.
 */
#include "Models/SyncState.h"

#include <QLocale>

QString SyncState::title() const {
    switch (m_kind) {
    case Kind::synced:
        // Shows the local time of day without a date, whatever zone m_date carries.
        return QStringLiteral("Updated ") + QLocale().toString(m_date.toLocalTime().time(), QLocale::ShortFormat);
    case Kind::error:
        return m_message;
    case Kind::idle:
        return QStringLiteral("Idle");
    case Kind::loading:
        return QStringLiteral("Syncing...");
    }
    return {};
}
