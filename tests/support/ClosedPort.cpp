#include "tests/support/ClosedPort.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace testsupport {

int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    // The socket stays bound, never listening, until the process ends: a
    // connection is refused, and no server of a test running beside this one
    // can take the port meanwhile (a closed port could be handed out again).
    return ntohs(addr.sin_port);
}

} // namespace testsupport
