#pragma once

#include <string>

namespace stilbrook {

/// One name for a server however its host is spelled: the lowest of the
/// numeric addresses the host resolves to, "loopback" for this machine's own
/// (127.0.0.1, ::1, "localhost"), with the port: "10.0.0.5:27017",
/// "loopback:27017". A host that does not resolve keeps its lower-cased name.
std::string CanonicalHostAddress(const std::string& host, int port);

/// This machine's host name and the user's login name, to say who holds
/// something; "unknown" when the system cannot say.
std::string LocalHostName();
std::string LocalUserName();

}  // namespace stilbrook
