#include "sqlserver/SSHConnection.h"

#include <libssh/libssh.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Base64.h"
#include "platform/Exceptions.h"
#include "platform/UserFolders.h"

namespace stilbrook {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kPortsBusyMessage = "Can not use SSH tunneling: bing listen port error.";
constexpr std::size_t kBufferSize = 32 * 1024;
/// While channels are open the forwarding loop wakes at least this often:
/// reading one channel can leave data of another buffered inside libssh,
/// where polling the socket cannot see it.
constexpr int kChannelPollMs = 100;
/// Problems kept for the log at closing; a client that keeps reconnecting
/// to a refused port must not grow the list without end.
constexpr std::size_t kMaxProblems = 20;

/// Owns a file descriptor.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() { Reset(); }
    TFd(TFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TFd& operator=(TFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct TSessionFree {
    void operator()(ssh_session session) const {
        // Says goodbye to the server when connected; harmless when not.
        ssh_disconnect(session);
        ssh_free(session);
    }
};
using TSessionPtr = std::unique_ptr<std::remove_pointer_t<ssh_session>, TSessionFree>;

struct TKeyFree {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using TKeyPtr = std::unique_ptr<std::remove_pointer_t<ssh_key>, TKeyFree>;

struct TChannelFree {
    void operator()(ssh_channel channel) const {
        if (ssh_channel_is_open(channel)) ssh_channel_close(channel);
        ssh_channel_free(channel);
    }
};
using TChannelPtr = std::unique_ptr<std::remove_pointer_t<ssh_channel>, TChannelFree>;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string SessionError(ssh_session session) {
    const char* text = ssh_get_error(session);
    return text && *text ? text : "unknown error";
}

template <class Value>
void SetOption(ssh_session session, ssh_options_e option, const Value* value) {
    if (ssh_options_set(session, option, value) < 0) {
        throw EStilbrook("Can not set up the SSH client: " + SessionError(session));
    }
}

/// Bit length of an SSH mpint (big-endian, a leading zero byte keeps it
/// positive).
int MpintBits(const std::uint8_t* data, std::size_t size) {
    while (size > 0 && *data == 0) {
        ++data;
        --size;
    }
    if (size == 0) return 0;
    int bits = static_cast<int>((size - 1) * 8);
    for (std::uint8_t top = *data; top != 0; top >>= 1) ++bits;
    return bits;
}

/// Bit length of the `index`-th field (0 = the key type name) of a public
/// key blob in SSH wire format; 0 when the blob is shorter.
int BlobFieldBits(ssh_key key, int index) {
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK || base64 == nullptr) return 0;
    std::optional<std::vector<std::uint8_t>> blob = DecodeBase64(base64);
    ssh_string_free_char(base64);
    if (!blob) return 0;
    const std::uint8_t* data = blob->data();
    std::size_t size = blob->size();
    std::size_t at = 0;
    for (int field = 0; at + 4 <= size; ++field) {
        std::size_t length = (std::size_t{data[at]} << 24) | (std::size_t{data[at + 1]} << 16) |
                             (std::size_t{data[at + 2]} << 8) | std::size_t{data[at + 3]};
        at += 4;
        if (length > size - at) break;
        if (field == index) return MpintBits(data + at, length);
        at += length;
    }
    return 0;
}

/// The key length the unknown-key question shows. libssh 0.10 has no call
/// for it, so RSA and DSA moduli are measured in the public key blob.
int KeyBits(ssh_key key) {
    switch (ssh_key_type(key)) {
        case SSH_KEYTYPE_RSA:
        case SSH_KEYTYPE_RSA1:
        case SSH_KEYTYPE_RSA_CERT01:
            return BlobFieldBits(key, 2);  // type, e, n
        case SSH_KEYTYPE_DSS:
        case SSH_KEYTYPE_DSS_CERT01:
            return BlobFieldBits(key, 1);  // type, p, q, g, y
        case SSH_KEYTYPE_ECDSA_P384:
        case SSH_KEYTYPE_ECDSA_P384_CERT01:
            return 384;
        case SSH_KEYTYPE_ECDSA_P521:
        case SSH_KEYTYPE_ECDSA_P521_CERT01:
            return 521;
        default:
            return 256;  // Ed25519 and the P-256 curves
    }
}

struct TServerKey {
    std::string Fingerprint;  ///< "SHA256:" + base64, as OpenSSH shows it
    int Bits = 0;
};

TServerKey ReadServerKey(ssh_session session) {
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK || raw == nullptr) {
        throw EStilbrook("Can not read the SSH server's key: " + SessionError(session));
    }
    TKeyPtr key(raw);
    unsigned char* hash = nullptr;
    std::size_t hashLength = 0;
    if (ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) != SSH_OK) {
        throw EStilbrook("Can not compute the fingerprint of the SSH server's key.");
    }
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength);
    ssh_clean_pubkey_hash(&hash);
    if (text == nullptr) throw EStilbrook("Can not compute the fingerprint of the SSH server's key.");
    TServerKey result;
    result.Fingerprint = text;
    ssh_string_free_char(text);
    result.Bits = KeyBits(key.get());
    return result;
}

/// Trusts the server only when its key is the one kept for it, or when
/// somebody accepts an unknown key. A changed key is never accepted here:
/// that is what an impostor looks like.
void CheckServerKey(ssh_session session, const std::string& where, const std::string& knownHostsFile,
                    const std::function<bool(const std::string&)>& confirm) {
    TServerKey key = ReadServerKey(session);
    std::string shown = "Fingerprint for the key received from server: " + key.Fingerprint + ".";
    switch (ssh_session_is_known_server(session)) {
        case SSH_KNOWN_HOSTS_OK:
            return;
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            throw EStilbrook("The key of SSH server " + where + " does not match the one kept in " + knownHostsFile +
                             "; the server may be an impostor, so the logon is refused. " + shown +
                             " If the server's key really changed, remove its line from that file.");
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
            break;
        case SSH_KNOWN_HOSTS_ERROR:
        default:
            throw EStilbrook("Can not check the key of SSH server " + where + " against " + knownHostsFile + ": " +
                             SessionError(session));
    }
    if (!confirm) {
        throw EStilbrook("The authenticity of SSH server " + where + " can not be verified: its key is not in " +
                         knownHostsFile + ". " + shown + " Key length: " + std::to_string(key.Bits) +
                         " bits. Accept the key in a graphical logon first, or add it to that file.");
    }
    std::string question = "The authenticity of server can not be verified.\r\n" + shown + "\r\n" +
                           "Key length: " + std::to_string(key.Bits) + " bits.\r\n" +
                           "Are you sure you want to continue connecting?";
    if (!confirm(question)) {
        throw EStilbrook("The key of SSH server " + where + " was not accepted. " + shown);
    }
    if (ssh_session_update_known_hosts(session) != SSH_OK) {
        throw EStilbrook("Can not store the key of SSH server " + where + " in " + knownHostsFile + ": " +
                         SessionError(session));
    }
}

void Authenticate(ssh_session session, const std::string& where, const std::string& user,
                  const std::string& password) {
    int result = ssh_userauth_password(session, nullptr, password.c_str());
    if (result == SSH_AUTH_SUCCESS) return;
    std::string reason = result == SSH_AUTH_PARTIAL ? "the server asks for more than a password"
                                                    : SessionError(session);
    throw EStilbrook("SSH password authentication of user " + user + " at " + where + " failed: " + reason);
}

/// The first port from `first` on, among `TSSHConnection::kLocalPortTries`,
/// that can be bound and listened on at 127.0.0.1. The bound socket is the
/// listener itself, so no other program can take the port in between.
std::pair<TFd, int> ListenOnFreePort(int first) {
    for (int i = 0; i < TSSHConnection::kLocalPortTries; ++i) {
        int port = first + i;
        if (port <= 0 || port > 65535) break;
        TFd socketFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socketFd.Get() < 0) throw EStilbrook(SystemError("Can not create the SSH tunnel's listening socket"));
        // A port left in TIME_WAIT by the previous tunnel is free to reuse;
        // Linux still refuses a port that something listens on.
        int on = 1;
        ::setsockopt(socketFd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(socketFd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) continue;
        if (::listen(socketFd.Get(), SOMAXCONN) != 0) continue;
        return {std::move(socketFd), port};
    }
    throw EStilbrook(kPortsBusyMessage);
}

}  // namespace

/// The open state of a tunnel: the authenticated session, the listener and
/// the thread that serves them. Every libssh call on the session after
/// opening happens on that thread (libssh sessions are not thread-safe);
/// the session is freed only after the thread has been joined.
class TSSHConnection::TForwarder {
public:
    TForwarder(TSessionPtr session, TFd listener, int destinationPort, int localPort)
        : session_(std::move(session)),
          listener_(std::move(listener)),
          destinationPort_(destinationPort),
          localPort_(localPort) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw EStilbrook(SystemError("Can not start the SSH tunnel"));
        wakeRead_ = TFd(fds[0]);
        wakeWrite_ = TFd(fds[1]);
        thread_ = std::thread(&TForwarder::Run, this);
    }

    ~TForwarder() { Stop(); }
    TForwarder(const TForwarder&) = delete;
    TForwarder& operator=(const TForwarder&) = delete;

    /// Ends the thread, which closes its channels, then disconnects.
    void Stop() {
        if (thread_.joinable()) {
            stopping_ = true;
            char signal = 1;
            [[maybe_unused]] ssize_t written = ::write(wakeWrite_.Get(), &signal, 1);
            thread_.join();
        }
        listener_.Reset();
        session_.reset();
    }

    std::vector<std::string> TakeProblems() {
        std::lock_guard lock(problemsMutex_);
        return std::exchange(problems_, {});
    }

private:
    /// One forwarded connection: the local client and its channel.
    struct TLink {
        TFd Client;
        TChannelPtr Channel;
        bool Done = false;
    };

    void Run() {
        std::vector<TLink> links;
        std::vector<char> buffer(kBufferSize);
        bool pending = false;
        while (!stopping_) {
            std::vector<pollfd> fds;
            fds.push_back({wakeRead_.Get(), POLLIN, 0});
            fds.push_back({listener_.Get(), POLLIN, 0});
            if (!links.empty()) fds.push_back({ssh_get_fd(session_.get()), POLLIN, 0});
            std::size_t firstClient = fds.size();
            for (const TLink& link : links) fds.push_back({link.Client.Get(), POLLIN, 0});
            int timeout = pending ? 0 : links.empty() ? -1 : kChannelPollMs;
            if (::poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR) continue;
                Report(SystemError("waiting for tunnel traffic failed"));
                break;
            }
            if (fds[0].revents != 0) break;
            std::size_t polledLinks = links.size();
            for (std::size_t i = 0; i < polledLinks; ++i) {
                if (fds[firstClient + i].revents != 0 && !ClientToChannel(links[i], buffer)) links[i].Done = true;
            }
            if (fds[1].revents & POLLIN) Accept(links);
            pending = false;
            for (TLink& link : links) {
                if (!link.Done && !ChannelToClient(link, buffer)) link.Done = true;
            }
            for (TLink& link : links) {
                if (!link.Done && ssh_channel_poll(link.Channel.get(), 0) != 0) pending = true;
            }
            std::erase_if(links, [](const TLink& link) { return link.Done; });
        }
        links.clear();
    }

    void Accept(std::vector<TLink>& links) {
        int accepted = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted < 0) return;  // the client gave up already
        TLink link{TFd(accepted), TChannelPtr(ssh_channel_new(session_.get()))};
        int on = 1;
        ::setsockopt(link.Client.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (!link.Channel) {
            Report("can not create an SSH channel: " + SessionError(session_.get()));
            return;
        }
        if (ssh_channel_open_forward(link.Channel.get(), kLoopback, destinationPort_, kLoopback, localPort_) !=
            SSH_OK) {
            // The client sees its connection closed; the reason is logged at closing.
            Report("the SSH server did not open a channel to port " + std::to_string(destinationPort_) + ": " +
                   SessionError(session_.get()));
            return;
        }
        links.push_back(std::move(link));
    }

    /// False when the link is finished (the client closed or a write failed).
    bool ClientToChannel(TLink& link, std::vector<char>& buffer) {
        ssize_t received = ::recv(link.Client.Get(), buffer.data(), buffer.size(), 0);
        if (received < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (received == 0) return false;
        std::size_t sent = 0;
        while (sent < static_cast<std::size_t>(received)) {
            int written = ssh_channel_write(link.Channel.get(), buffer.data() + sent,
                                            static_cast<std::uint32_t>(received - sent));
            if (written == SSH_ERROR) {
                Report("writing to the SSH channel failed: " + SessionError(session_.get()));
                return false;
            }
            // libssh gives up waiting for the server's window after the
            // session time-out and reports 0; closing must not wait on that.
            if (written == 0 && stopping_) return false;
            sent += static_cast<std::size_t>(written);
        }
        return true;
    }

    /// Moves everything the channel holds to the client. False when the
    /// link is finished (the server side closed or an error).
    bool ChannelToClient(TLink& link, std::vector<char>& buffer) {
        for (;;) {
            int read = ssh_channel_read_nonblocking(link.Channel.get(), buffer.data(),
                                                    static_cast<std::uint32_t>(buffer.size()), 0);
            if (read < 0) return false;  // SSH_EOF after the last data, or SSH_ERROR
            if (read == 0) break;
            if (!SendAll(link.Client.Get(), buffer.data(), static_cast<std::size_t>(read))) return false;
        }
        return !ssh_channel_is_eof(link.Channel.get()) && !ssh_channel_is_closed(link.Channel.get());
    }

    /// Writes to a non-blocking client socket, waiting for room; gives up
    /// when the client is gone or the tunnel is closing.
    bool SendAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
            if (sent > 0) {
                data += sent;
                size -= static_cast<std::size_t>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeRead_.Get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
            if (fds[1].revents != 0) return false;
        }
        return true;
    }

    void Report(std::string problem) {
        std::lock_guard lock(problemsMutex_);
        if (problems_.size() < kMaxProblems) problems_.push_back(std::move(problem));
    }

    TSessionPtr session_;
    TFd listener_;
    TFd wakeRead_;
    TFd wakeWrite_;
    int destinationPort_;
    int localPort_;
    std::atomic<bool> stopping_{false};
    std::mutex problemsMutex_;
    std::vector<std::string> problems_;
    std::thread thread_;  // last: started once everything it uses exists
};

TSSHConnection::TSSHConnection() = default;

TSSHConnection::~TSSHConnection() {
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; closing only logs.
    }
}

std::string TSSHConnection::KnownHostsFile() { return ProductDataFolder("Stilbrook") + "known_hosts"; }

int TSSHConnection::Open(const std::string& host, int port, const std::string& user, const std::string& password,
                         int destinationPort) {
    Close();
    host_ = host;
    port_ = port;
    user_ = user;
    password_ = password;
    destinationPort_ = destinationPort;
    std::string where = host + ":" + std::to_string(port);
    std::string knownHosts = KnownHostsFile();

    TSessionPtr session(ssh_new());
    if (!session) throw EStilbrook("Can not create an SSH session.");
    auto portValue = static_cast<unsigned int>(port);
    long timeout = kTimeoutSeconds;
    int noDelay = 1;
    // The user's own ssh configuration and the system's known hosts must
    // not change what this tunnel trusts or where it goes.
    bool processConfig = false;
    SetOption(session.get(), SSH_OPTIONS_HOST, host.c_str());
    SetOption(session.get(), SSH_OPTIONS_PORT, &portValue);
    if (!user.empty()) SetOption(session.get(), SSH_OPTIONS_USER, user.c_str());
    SetOption(session.get(), SSH_OPTIONS_TIMEOUT, &timeout);
    SetOption(session.get(), SSH_OPTIONS_NODELAY, &noDelay);
    SetOption(session.get(), SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    SetOption(session.get(), SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
    SetOption(session.get(), SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.c_str());

    if (ssh_connect(session.get()) != SSH_OK) {
        throw EStilbrook("Can not connect to SSH server " + where + ": " + SessionError(session.get()));
    }
    CheckServerKey(session.get(), where, knownHosts, ConfirmUnknownHost);
    Authenticate(session.get(), where, user, password);

    auto [listener, boundPort] = ListenOnFreePort(localPort_);
    localPort_ = boundPort;
    impl_ = std::make_unique<TForwarder>(std::move(session), std::move(listener), destinationPort, boundPort);
    return boundPort;
}

void TSSHConnection::Close() {
    if (!impl_) return;
    impl_->Stop();
    std::vector<std::string> problems = impl_->TakeProblems();
    impl_.reset();
    for (const std::string& problem : problems) {
        TLog::GetLogger().Error("SSH tunnel to " + host_ + ":" + std::to_string(port_) + ": " + problem);
    }
}

}  // namespace stilbrook
