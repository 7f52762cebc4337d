/*
 * Carries one of four states, plus a time for synced or a message for error. Values are made
 * through the named factories, which pair each kind with its own payload and leave the other
 * empty. Readers check the kind first, then take the payload.
 */
#pragma once

#include <QDateTime>
#include <QString>

// The library's synchronisation state. Equality only.
class SyncState {
public:
    enum class Kind { synced, error, idle, loading };

    static SyncState synced(QDateTime at) { return SyncState(Kind::synced, std::move(at), {}); }
    static SyncState error(QString message) { return SyncState(Kind::error, {}, std::move(message)); }
    static SyncState idle() { return SyncState(Kind::idle, {}, {}); }
    static SyncState loading() { return SyncState(Kind::loading, {}, {}); }

    SyncState() = default; // idle

    Kind kind() const { return m_kind; }
    bool isSynced() const { return m_kind == Kind::synced; }
    bool isError() const { return m_kind == Kind::error; }
    bool isIdle() const { return m_kind == Kind::idle; }
    bool isLoading() const { return m_kind == Kind::loading; }
    // The payloads; empty for the other cases.
    QDateTime syncedAt() const { return m_date; }
    QString errorMessage() const { return m_message; }

    // "Updated <short time>", the message, "Idle" or "Syncing...".
    QString title() const;

    // Compares the kinds, then only the payload that belongs to that kind. Two idle states are
    // equal; two synced states with different times are not.
    friend bool operator==(const SyncState& a, const SyncState& b) {
        if (a.m_kind != b.m_kind) return false;
        if (a.m_kind == Kind::synced) return a.m_date == b.m_date;
        if (a.m_kind == Kind::error) return a.m_message == b.m_message;
        return true;
    }

private:
    // Private, so outside code cannot combine a kind with the wrong payload.
    SyncState(Kind kind, QDateTime date, QString message)
        : m_kind(kind), m_date(std::move(date)), m_message(std::move(message)) {}

    Kind m_kind = Kind::idle;
    QDateTime m_date;
    QString m_message;
};
