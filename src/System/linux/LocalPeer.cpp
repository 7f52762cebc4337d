/*
 * Asks the kernel, not the peer, which user is at the other end.
 */
#include "System/linux/LocalPeer.h"

#include <sys/socket.h>
#include <unistd.h>

std::optional<uid_t> localPeerUser(qintptr socketDescriptor) {
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::nullopt;
    return cred.uid;
}

// Without credentials the optional is empty and equals no uid, so the answer is false.
bool localPeerIsThisUser(qintptr socketDescriptor) { return localPeerUser(socketDescriptor) == getuid(); }
