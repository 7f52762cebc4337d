#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>

#include "Utilities/Sleeper.h"

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>


// Reads an X11 selection's targets and their data over a connection of its own, without
// blocking the event loop, so an owner that never answers costs a bounded wait and nothing else
// (Qt's own read would hold the event loop for seconds). Large data arrive in INCR chunks.
class X11SelectionReader final : public QObject {
    Q_OBJECT
public:
    explicit X11SelectionReader(std::shared_ptr<Sleeper> sleeper = Sleeper::system());
    ~X11SelectionReader() override;

    bool isConnected() const { return m_connection != nullptr; }
    // The current owner window of the selection ("CLIPBOARD" or "PRIMARY"); 0 when none.
    xcb_window_t owner(const char* selection);
    // Every data target of the selection with its data, in the owner's order (the meta and
    // side-effect targets left out). Targets that do not arrive before the deadline are left out;
    // when the target list itself does not arrive, nothing is read.
    QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> read(const char* selection,
                                                               std::chrono::milliseconds targetsTimeout,
                                                               std::chrono::milliseconds dataTimeout);

private:
    struct Transfer {
        xcb_atom_t target = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        bool notified = false;
        bool incremental = false;
        bool done = false;
        bool failed = false;
        QByteArray data;
    };
    xcb_atom_t atom(const QByteArray& name);
    QByteArray atomName(xcb_atom_t atom);
    void drainEvents();
    void handle(xcb_generic_event_t* event);
    QByteArray takeProperty(xcb_atom_t property, xcb_atom_t* type);
    QCoro::Task<bool> waitFor(const std::function<bool()>& finished, std::chrono::milliseconds timeout);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_incr = XCB_NONE;
    std::shared_ptr<Sleeper> m_sleeper;
    QList<std::shared_ptr<Transfer>> m_transfers;
};
