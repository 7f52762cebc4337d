#pragma once

#include <QtGlobal>

#include <optional>

#include <sys/types.h>

// The user that the process at the other end of a connected local (Unix domain) socket runs as
// (for a client, the listener's), or none when the system cannot say.
std::optional<uid_t> localPeerUser(qintptr socketDescriptor);
// Whether that is this process's user.
bool localPeerIsThisUser(qintptr socketDescriptor);
