#pragma once

#include <QtGlobal>

// Whether the process at the other end of a connected local (Unix domain) socket runs as this
// process's user.
bool localPeerIsThisUser(qintptr socketDescriptor);
