/*
 * Resolves a host to one comparable name and asks the system for the machine's and the user's
 * names. Failures give a fallback text instead of an exception.
 */
#include "platform/HostAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <vector>

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

bool IsLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr) != 0;
    }
    return false;
}

}  // namespace

std::string CanonicalHostAddress(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing an address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string suffix = ":" + std::to_string(port);
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return LowerCase(host) + suffix;
    std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    std::set<std::string> addresses;
    for (addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        if (IsLoopback(entry->ai_addr)) return "loopback" + suffix;
        char text[NI_MAXHOST] = {};
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) {
            addresses.insert(text);
        }
    }
    return (addresses.empty() ? LowerCase(host) : *addresses.begin()) + suffix;
}

std::string LocalHostName() {
    // The last byte stays zero, so a truncated name is still terminated.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
    return name;
}

std::string LocalUserName() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A return of 0 with a null result means the user has no entry.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
        result->pw_name == nullptr) {
        return "unknown";
    }
    return result->pw_name;
}

}  // namespace stilbrook
