#pragma once

#include <QStringList>
#include <QtGlobal>

#include <xcb/xcb.h>

// Input on the harness's X display as another program makes it.
namespace X11TestInput {
// Runs xdotool (key strokes and clicks through XTest, as a user's); true when it succeeded.
bool xdotool(const QStringList& arguments);
} // namespace X11TestInput

// Another X client, on a connection of its own, holding a key combination for as long as it
// lives.
class ForeignKeyGrab {
public:
    ForeignKeyGrab();
    ~ForeignKeyGrab();
    ForeignKeyGrab(const ForeignKeyGrab&) = delete;
    ForeignKeyGrab& operator=(const ForeignKeyGrab&) = delete;

    // Grabs the key that produces `keysym` with the X modifier bits; false when refused.
    bool grab(quint32 keysym, quint16 modifiers);

private:
    xcb_connection_t* m_connection;
};
