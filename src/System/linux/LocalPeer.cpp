#include "System/linux/LocalPeer.h"

#include <sys/socket.h>
#include <unistd.h>

bool localPeerIsThisUser(qintptr socketDescriptor) {
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}
