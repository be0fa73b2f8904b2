#include "SshServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "support/ProcessRunner.h"

namespace stilbrook::test {

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSshKeygen = "/usr/bin/ssh-keygen";
// sshd refuses to start without its privilege separation folder, which the
// system's sshd service would otherwise create.
constexpr const char* kPrivilegeSeparationDir = "/run/sshd";
// Root-only folder with the test account's password, shared by test processes.
constexpr const char* kStateDir = "/var/lib/stilbrook-tests";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Field(const std::string& line, int index) {
    std::istringstream words(line);
    std::string word;
    for (int i = 0; i <= index; ++i) {
        if (!(words >> word)) return "";
    }
    return word;
}

std::string RandomPassword() {
    std::ifstream random("/dev/urandom", std::ios::binary);
    unsigned char bytes[18];
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) throw std::runtime_error("/dev/urandom");
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

void Require(const ProcessResult& result, const std::string& what) {
    if (result.ExitCode != 0) {
        throw std::runtime_error(what + " failed (" + std::to_string(result.ExitCode) + "): " + result.Stderr);
    }
}

/// Holds an exclusive lock on a file for the life of the object.
class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("can not lock " + path);
    }
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

/// Makes sure the test account exists and has the password kept in a
/// root-only file; returns that password. Test processes run in parallel
/// (ctest -j), so they share one random password instead of each setting
/// its own under the others' feet.
std::string PrepareAccount(const std::string& user) {
    if (::geteuid() != 0) {
        throw std::runtime_error(
            "The SSH tunnel tests log on to a real sshd with a password, which needs a local account with a "
            "known password: run them as root so they can keep the account \"" + user + "\".");
    }
    std::filesystem::create_directories(kStateDir);
    std::filesystem::permissions(kStateDir, std::filesystem::perms::owner_all);
    std::string stateDir = kStateDir;
    FileLock lock(stateDir + "/ssh-account.lock");
    if (::getpwnam(user.c_str()) == nullptr) {
        Require(RunProcess("/usr/sbin/useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                                 "--comment", "Stilbrook SSH tunnel tests", user}),
                "useradd " + user);
    }
    std::string passwordFile = stateDir + "/ssh-password";
    std::string password = Field(ReadFile(passwordFile), 0);
    if (password.empty()) {
        password = RandomPassword();
        int fd = ::open(passwordFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("can not write " + passwordFile);
        std::string line = password + "\n";
        bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        if (!written) throw std::runtime_error("can not write " + passwordFile);
    }
    // Set every time: the account may have been made or changed by someone else.
    FILE* chpasswd = ::popen("/usr/sbin/chpasswd", "w");
    if (chpasswd == nullptr) throw std::runtime_error("can not run chpasswd");
    std::fprintf(chpasswd, "%s:%s\n", user.c_str(), password.c_str());
    if (::pclose(chpasswd) != 0) throw std::runtime_error("chpasswd failed for " + user);
    return password;
}

/// A port nobody listens on at the moment, from the system's ephemeral range.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("can not find a free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string NewKey(const std::string& path, const std::string& type = "ed25519") {
    Require(RunProcess(kSshKeygen, {"-q", "-t", type, "-N", "", "-C", "stilbrook-test", "-f", path}),
            "ssh-keygen");
    return path;
}

}  // namespace

SshServerProcess::SshServerProcess(const std::string& keyType) {
    if (::access(kSshd, X_OK) != 0) {
        throw std::runtime_error(std::string(kSshd) + " is missing: install openssh-server (scripts/setup.sh)");
    }
    password_ = PrepareAccount(user_);
    std::filesystem::create_directories(kPrivilegeSeparationDir);

    std::string hostKey = NewKey(dir_.File("host_key"), keyType);
    publicKey_ = Field(ReadFile(hostKey + ".pub"), 1);
    ProcessResult listing = RunProcess(kSshKeygen, {"-l", "-E", "sha256", "-f", hostKey + ".pub"});
    Require(listing, "ssh-keygen -l");
    keyBits_ = std::stoi(Field(listing.Stdout, 0));
    fingerprint_ = Field(listing.Stdout, 1);

    port_ = FreePort();
    std::ofstream config(dir_.File("sshd_config"));
    config << "ListenAddress 127.0.0.1\n"
           << "Port " << port_ << "\n"
           << "HostKey " << hostKey << "\n"
           << "PidFile " << dir_.File("sshd.pid") << "\n"
           << "UsePAM no\n"
           << "PasswordAuthentication yes\n"
           << "KbdInteractiveAuthentication no\n"
           << "PubkeyAuthentication no\n"
           << "AuthorizedKeysFile none\n"
           << "StrictModes no\n"
           << "PermitRootLogin no\n"
           << "AllowUsers " << user_ << "\n"
           << "AllowTcpForwarding local\n"
           << "PermitOpen 127.0.0.1:*\n"
           << "PermitTTY no\n"
           << "X11Forwarding no\n"
           << "LogLevel VERBOSE\n";
    config.close();
    if (!config) throw std::runtime_error("can not write " + dir_.File("sshd_config"));
    Start();
}

SshServerProcess::~SshServerProcess() { Stop(); }

void SshServerProcess::Stop() {
    if (pid_ <= 0) return;
    pid_t pid = std::exchange(pid_, -1);
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void SshServerProcess::Start() {
    std::string config = dir_.File("sshd_config");
    std::string log = dir_.File("sshd.log");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
            ::close(fd);
        }
        std::vector<char*> argv{const_cast<char*>(kSshd), const_cast<char*>("-D"), const_cast<char*>("-e"),
                                const_cast<char*>("-f"), config.data(), nullptr};
        ::execv(kSshd, argv.data());
        ::_exit(127);
    }
    try {
        WaitUntilListening();
    } catch (...) {
        Stop();
        throw;
    }
}

void SshServerProcess::WaitUntilListening() {
    std::string ready = "Server listening on 127.0.0.1 port " + std::to_string(port_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Log().find(ready) == std::string::npos) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("sshd ended at start:\n" + Log());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("sshd did not start listening:\n" + Log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string SshServerProcess::OtherPublicKey() {
    std::string key = NewKey(dir_.File("other_key_" + std::to_string(++otherKeys_)));
    return Field(ReadFile(key + ".pub"), 1);
}

std::string SshServerProcess::Log() const { return ReadFile(dir_.File("sshd.log")); }

}  // namespace stilbrook::test
