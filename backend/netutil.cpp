#include "backend/netutil.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

namespace voltari::backend {

bool IsLoopbackAddress(const std::string &address)
{
    std::string text = address;
    const std::string mapped = "::ffff:";
    if (text.size() > mapped.size() && text.compare(0, mapped.size(), mapped) == 0)
        text = text.substr(mapped.size());
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

namespace {

bool matches(int fd, int localPort, const in_addr &remote, int remotePort)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // Descriptors that are not sockets make getsockname fail, and sockets of other families fail
    // the family test. Either way the descriptor is skipped.
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != localPort)
        return false;
    sockaddr_in peer{};
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return false;
    // Both addresses are in network order, so they compare directly with no conversion.
    return ntohs(peer.sin_port) == remotePort && peer.sin_addr.s_addr == remote.s_addr;
}

} // namespace

bool DropConnection(int localPort, const std::string &remoteAddress, int remotePort)
{
    in_addr remote{};
    if (::inet_pton(AF_INET, remoteAddress.c_str(), &remote) != 1)
        return false;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool dropped = false;
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // This skips "." and "..", any name with trailing characters, and the descriptor opendir
        // itself holds.
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir))
            continue;
        if (matches(static_cast<int>(fd), localPort, remote, remotePort)) {
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
            dropped = true;
            // Only the first matching socket is shut down.
            break;
        }
    }
    ::closedir(dir);
    return dropped;
}

} // namespace voltari::backend
