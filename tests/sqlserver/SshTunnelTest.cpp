/*
 * Runs TSSHConnection against a real sshd and a test database server on loopback, both alone and
 * as the tunnel inside a TDBLogon. The suite starts the two servers once and shares them through
 * static members, while known hosts and session files belong to directories made anew for each
 * test, so a test begins with no host key kept. Tests that have to get past the key check call
 * AcceptServerKey first, after which tunnels without a callback can open too. Busy and refusing
 * ports are staged by holding loopback sockets and letting them go at a chosen moment.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SshServerProcess.h"
#include "TdsServerFixture.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "log/MemoryLogAppender.h"
#include "platform/Exceptions.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "sqlserver/SSHConnection.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"
#include "sqlserver/UniScript.h"
#include "support/IsolatedUserDirs.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

using test::FileText;
using test::MessageOf;

/// A socket bound and listening on 127.0.0.1:port, so that port is busy.
class BusyPort {
public:
    // SOCK_CLOEXEC keeps the socket out of programs this process starts; an inherited copy would
    // leave the port busy after the destructor has closed this one.
    explicit BusyPort(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The chain stops at the first step that fails, and a port already in use fails at bind.
        // The descriptor then stays open without listening until the destructor closes it.
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(fd_, 4) == 0;
    }
    ~BusyPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, and by the second time the number may belong
    // to another file.
    BusyPort(const BusyPort&) = delete;
    BusyPort& operator=(const BusyPort&) = delete;
    bool Ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = false;
};

/// Holds `count` consecutive ports on 127.0.0.1 (away from 4217, so real
/// services and other tunnels are left alone; where to start depends on the
/// process, so test processes running side by side rarely meet). Returns
/// the first.
int HoldConsecutivePorts(int count, std::vector<std::unique_ptr<BusyPort>>& held) {
    // Ranges start 97 ports apart, more than the 21 that the largest caller asks for, so processes
    // with different remainders begin on ranges that do not overlap. Process id 130 has remainder
    // 2 and starts at 43100 + 194 = 43294; if that range is not free, the next try is 43391.
    for (int base = 43100 + (::getpid() % 64) * 97; base + count < 60000; base += 97) {
        held.clear();
        for (int port = base; port < base + count; ++port) {
            held.push_back(std::make_unique<BusyPort>(port));
            if (!held.back()->Ok()) break;
        }
        // The port that failed is still in the vector, so the size alone proves nothing: when the
        // last port of the range is the busy one, the size equals count and Ok() decides. As
        // back() is read here, count must be at least 1.
        if (static_cast<int>(held.size()) == count && held.back()->Ok()) return base;
    }
    // A result of 0 means no range was found, and nothing stays held then.
    held.clear();
    return 0;
}

/// Connects to 127.0.0.1:port; -1 when refused.
int ConnectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor from here and has to close it.
    return fd;
}

// Probes by making a real connection and dropping it at once, so on a tunnel's local port the
// probe is itself a connection to be forwarded.
bool Listens(int port) {
    int fd = ConnectTo(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

/// Attaches a memory appender to the "Global" logger for the life of the object.
class CapturedLog {
public:
    CapturedLog() { TLog::GetLogger().AddAppender(&appender_); }
    // The logger was given the member's address, so the appender has to be taken off before it is
    // destroyed.
    ~CapturedLog() { TLog::GetLogger().RemoveAppender(&appender_); }
    std::string Text() const { return appender_.GetText(); }

private:
    TMemoryLogAppender appender_;
};

// Builds on the database fixture so that Port() and TestDatabase() name the far end of the tunnel,
// and adds the sshd in between.
class SshTunnelTest : public test::TdsServerFixture {
protected:
    static void SetUpTestSuite() {
        TdsServerFixture::SetUpTestSuite();
        // The error is kept as text rather than thrown out of the suite's setup, so that SetUp can
        // fail the tests with the reason.
        try {
            ssh_ = new test::SshServerProcess();
        } catch (const std::exception& error) {
            sshError_ = error.what();
        }
    }

    static void TearDownTestSuite() {
        // Stops the sshd before the database server, the reverse of the starting order. Deleting a
        // null pointer is harmless when the sshd never started.
        delete ssh_;
        ssh_ = nullptr;
        TdsServerFixture::TearDownTestSuite();
    }

    // A fatal failure in SetUp makes gtest skip the test body, so the bodies can call Ssh()
    // without checking for null.
    void SetUp() override { ASSERT_NE(ssh_, nullptr) << "The SSH test server did not start: " << sshError_; }

    static test::SshServerProcess& Ssh() { return *ssh_; }

    /// Opens a tunnel through the test sshd to the test database server.
    static int OpenTunnel(TSSHConnection& tunnel, const std::string& password) {
        // The last argument is the port that sshd connects to on its own side. The result is the
        // local port that clients use.
        return tunnel.Open("127.0.0.1", Ssh().Port(), Ssh().User(), password, Port());
    }

    /// Trusts the server's key as a user answering OK in a graphical logon would.
    static void AcceptServerKey() {
        // The accepted key goes into the known hosts file, so it outlasts this tunnel. Closing the
        // tunnel gives its local port back before the test opens its own.
        TSSHConnection tunnel;
        tunnel.ConfirmUnknownHost = [](const std::string&) { return true; };
        OpenTunnel(tunnel, Ssh().Password());
        tunnel.Close();
    }

    // Builds the expected question from what the server fixture reports about its key, not from
    // the tunnel, so the fingerprint and length are compared with a separate source. The lines are
    // parted by CR LF, with none after the last.
    static std::string Question(const test::SshServerProcess& server = Ssh()) {
        return "The authenticity of server can not be verified.\r\n"
               "Fingerprint for the key received from server: " +
               server.HostKeyFingerprint() + ".\r\n" + "Key length: " + std::to_string(server.HostKeyBits()) +
               " bits.\r\n"
               "Are you sure you want to continue connecting?";
    }

    static std::string KnownHostsLinePrefix() { return "[127.0.0.1]:" + std::to_string(Ssh().Port()) + " "; }

    /// A session file whose "SourceDB" section logs on to this test's
    /// database through the SSH tunnel.
    std::string TunnelSessionFile(const std::string& sshPassword) {
        TMsSqlDBLogonOption options;
        // Server and Port name the database as the SSH server reaches it; the logon replaces the
        // port with the tunnel's local one when it connects.
        options.Server = "127.0.0.1";
        options.Port = std::to_string(Port());
        options.Database = TestDatabase();
        options.Username = kUser;
        options.Password = kPassword;
        options.Authentication = TMsSqlDBLogonOption::kServerAuthentication;
        options.UseSSH = true;
        options.SSHOption.SSHHost = "127.0.0.1";
        options.SSHOption.SSHPort = Ssh().Port();
        options.SSHOption.SSHUserName = Ssh().User();
        options.SSHOption.SSHPassword = sshPassword;
        options.SSHOption.SSHSavePassword = true;
        std::string path = dirs_.File("session.uld");
        options.SaveToIni(path, "SourceDB");
        return path;
    }

    // A plain member, so gtest's new fixture object for each test brings new directories, and a
    // key accepted in one test is unknown in the next.
    test::IsolatedUserDirs dirs_;

private:
    static inline test::SshServerProcess* ssh_ = nullptr;
    static inline std::string sshError_;
};

TEST_F(SshTunnelTest, ALogonFromASessionFileGoesThroughTheTunnel) {
    AcceptServerKey();
    auto owned = std::make_unique<TSSHConnection>();
    // The logon takes ownership below, but the object itself does not move, so this reference
    // stays good for as long as logon lives.
    TSSHConnection& tunnel = *owned;
    TDBLogon logon("MsSql", std::move(owned));
    ASSERT_TRUE(logon.LogonFromIni(TunnelSessionFile(Ssh().Password()), "SourceDB"));

    ASSERT_TRUE(tunnel.Active());
    int localPort = tunnel.LocalPort();
    // With the first port 4217 and 20 tries, the accepted range is 4217 to 4236.
    EXPECT_GE(localPort, TSSHConnection::kFirstLocalPort);
    EXPECT_LT(localPort, TSSHConnection::kFirstLocalPort + TSSHConnection::kLocalPortTries);
    EXPECT_EQ(tunnel.DestinationPort(), Port());
    EXPECT_EQ(logon.Connection().Server, "127.0.0.1");
    EXPECT_EQ(logon.Connection().Port, localPort);
    // The server's own log shows that an SSH logon took place, which a direct connection to the
    // database would not leave behind.
    EXPECT_NE(Ssh().Log().find("Accepted password for " + Ssh().User()), std::string::npos) << Ssh().Log();

    // Enough rows both ways to need more than one SSH window.
    std::string body(1000, 'x');
    std::string script = "create table Notes (id int, body varchar(2000))\nGO\n";
    // The bodies come to 300,790 characters, as each has its id put before the 1000 x's. The id
    // also shows up rows that are mixed or cut. The inserts have no GO between them, so they
    // travel as one large batch.
    for (int id = 0; id < 300; ++id) {
        script += "insert into Notes (id, body) values (" + std::to_string(id) + ", '" + std::to_string(id) + body +
                  "')\n";
    }
    TUniScript writer(logon.Connection());
    writer.SQL = script;
    writer.Execute();

    // A second connection through the same tunnel at the same time.
    TUniConnection second;
    second.Server = "127.0.0.1";
    second.Port = localPort;
    second.Database = TestDatabase();
    second.Username = kUser;
    second.Password = kPassword;
    second.Connect();
    TUniQuery count(second);
    count.SQL = "select count(*) as n from Notes";
    // This result stays open while the other connection reads its rows below, so two forwarded
    // connections are in use together.
    count.Open();
    EXPECT_EQ(count.AsInteger(0), 300);

    TUniQuery query(logon.Connection());
    query.SQL = "select id, body from Notes order by id";
    query.Open();
    int rows = 0;
    for (; !query.Eof(); query.Next(), ++rows) {
        ASSERT_EQ(query.AsInteger(0), rows);
        ASSERT_EQ(query.AsText(1), std::to_string(rows) + body);
    }
    EXPECT_EQ(rows, 300);
    query.Close();
    count.Close();
    second.Disconnect();

    // Disconnecting the logon has to close the tunnel as well, and the probe shows that the
    // listening socket is really gone.
    logon.Disconnect();
    EXPECT_FALSE(tunnel.Active());
    EXPECT_FALSE(Listens(localPort));

    // Logging on again reopens the tunnel, searching from the port it had
    // (another process may have taken that one meanwhile).
    ASSERT_TRUE(logon.LogonFromIni(TunnelSessionFile(Ssh().Password()), "SourceDB"));
    EXPECT_GE(tunnel.LocalPort(), localPort);
    EXPECT_EQ(logon.Connection().Port, tunnel.LocalPort());
    TUniQuery again(logon.Connection());
    again.SQL = "select count(*) as n from Notes";
    again.Open();
    EXPECT_EQ(again.AsInteger(0), 300);
}

TEST_F(SshTunnelTest, AWrongSshPasswordFailsTheLogonWithTheTunnelsMessage) {
    // Without a kept key the opening would fail at the host key and never get to the password.
    AcceptServerKey();
    TDBLogon logon("MsSql", std::make_unique<TSSHConnection>());
    std::string message = MessageOf([&] { logon.LogonFromIni(TunnelSessionFile("not-the-password"), "SourceDB"); });
    std::string expected = "Can not via ini login database " + TestDatabase() +
                           ". At SSH connect: SSH password authentication of user " + Ssh().User() +
                           " at 127.0.0.1:" + std::to_string(Ssh().Port()) + " failed: ";
    // Searching backwards from position 0 can match just at the start, so this is a test for a
    // prefix. What follows the prefix is checked apart, for its key words.
    EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
    EXPECT_NE(message.find("Access denied"), std::string::npos) << message;
    EXPECT_FALSE(logon.Connection().Connected());
}

TEST_F(SshTunnelTest, AnUnknownKeyFailsWithItsFingerprintWhenNobodyCanAnswer) {
    // No ConfirmUnknownHost is set, so there is nobody to ask and the unknown key has to be an
    // error.
    TSSHConnection tunnel;
    std::string message = MessageOf([&] { OpenTunnel(tunnel, Ssh().Password()); });
    EXPECT_EQ(message.rfind("The authenticity of SSH server 127.0.0.1:" + std::to_string(Ssh().Port()) +
                                " can not be verified: its key is not in " + TSSHConnection::KnownHostsFile() + ".",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("Fingerprint for the key received from server: " + Ssh().HostKeyFingerprint() + "."),
              std::string::npos)
        << message;
    EXPECT_FALSE(tunnel.Active());
    // A refused key must not be written, or the next run would accept it without a question.
    EXPECT_EQ(FileText(TSSHConnection::KnownHostsFile()).find(Ssh().HostPublicKey()), std::string::npos);

    // Through a session file the same failure is the logon's.
    TDBLogon logon("MsSql", std::make_unique<TSSHConnection>());
    std::string logonMessage = MessageOf([&] { logon.LogonFromIni(TunnelSessionFile(Ssh().Password()), "SourceDB"); });
    EXPECT_EQ(logonMessage.rfind("Can not via ini login database " + TestDatabase() +
                                     ". At SSH connect: The authenticity of SSH server",
                                 0),
              0u)
        << logonMessage;
    EXPECT_NE(logonMessage.find(Ssh().HostKeyFingerprint()), std::string::npos) << logonMessage;
}

TEST_F(SshTunnelTest, AnAcceptedKeyIsKeptAndNotAskedForAgain) {
    EXPECT_EQ(TSSHConnection::KnownHostsFile(), dirs_.DataHome() + "/Stilbrook/known_hosts");
    std::vector<std::string> questions;
    TSSHConnection tunnel;
    tunnel.ConfirmUnknownHost = [&](const std::string& question) {
        questions.push_back(question);
        return true;
    };
    OpenTunnel(tunnel, Ssh().Password());
    EXPECT_TRUE(tunnel.Active());
    tunnel.Close();
    // One opening must ask exactly once; the later openings check that this count does not grow.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], Question());
    std::string known = FileText(TSSHConnection::KnownHostsFile());
    EXPECT_NE(known.find(KnownHostsLinePrefix() + "ssh-ed25519 " + Ssh().HostPublicKey()), std::string::npos)
        << known;

    OpenTunnel(tunnel, Ssh().Password());
    tunnel.Close();
    EXPECT_EQ(questions.size(), 1u);

    // A command-line run, with nobody to ask, now trusts the kept key.
    TSSHConnection commandLine;
    OpenTunnel(commandLine, Ssh().Password());
    EXPECT_TRUE(commandLine.Active());
}

TEST_F(SshTunnelTest, TheQuestionGivesTheLengthOfAnRsaKey) {
    // A second sshd with its own port and key, since the shared one has an Ed25519 key. It is
    // declared before the tunnel and therefore outlives it.
    test::SshServerProcess rsaServer("rsa");
    ASSERT_GE(rsaServer.HostKeyBits(), 2048);
    std::vector<std::string> questions;
    TSSHConnection tunnel;
    tunnel.ConfirmUnknownHost = [&](const std::string& question) {
        questions.push_back(question);
        return true;
    };
    // OpenTunnel is bound to the shared sshd, so this server's port and logon are passed by hand.
    tunnel.Open("127.0.0.1", rsaServer.Port(), rsaServer.User(), rsaServer.Password(), Port());
    EXPECT_TRUE(tunnel.Active());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], Question(rsaServer));
    EXPECT_NE(FileText(TSSHConnection::KnownHostsFile()).find(" ssh-rsa " + rsaServer.HostPublicKey()),
              std::string::npos);
}

TEST_F(SshTunnelTest, AnUnreachableSshServerFailsTheOpening) {
    std::vector<std::unique_ptr<BusyPort>> held;
    // Holding the port for a moment proves that it was free; once it is released, a connection to
    // it is refused.
    int closedPort = HoldConsecutivePorts(1, held);
    ASSERT_NE(closedPort, 0);
    held.clear();  // nothing listens there now
    TSSHConnection tunnel;
    std::string message =
        MessageOf([&] { tunnel.Open("127.0.0.1", closedPort, Ssh().User(), Ssh().Password(), Port()); });
    EXPECT_EQ(message.rfind("Can not connect to SSH server 127.0.0.1:" + std::to_string(closedPort) + ": ", 0), 0u)
        << message;
    EXPECT_FALSE(tunnel.Active());
    tunnel.Close();  // closing a tunnel that is not open does nothing
    EXPECT_FALSE(tunnel.Active());
}

TEST_F(SshTunnelTest, ADeclinedKeyFailsAndIsNotKept) {
    int asked = 0;
    TSSHConnection tunnel;
    tunnel.ConfirmUnknownHost = [&](const std::string& question) {
        ++asked;
        EXPECT_EQ(question, Question());
        return false;
    };
    std::string message = MessageOf([&] { OpenTunnel(tunnel, Ssh().Password()); });
    EXPECT_EQ(asked, 1);
    EXPECT_NE(message.find("was not accepted"), std::string::npos) << message;
    EXPECT_NE(message.find(Ssh().HostKeyFingerprint()), std::string::npos) << message;
    EXPECT_FALSE(tunnel.Active());
    // Answering no has to leave the file without the key, just as having nobody to ask does.
    EXPECT_EQ(FileText(TSSHConnection::KnownHostsFile()).find(Ssh().HostPublicKey()), std::string::npos);
}

TEST_F(SshTunnelTest, AChangedKeyFailsEvenWhenSomebodyWouldAccept) {
    std::string kept = KnownHostsLinePrefix() + "ssh-ed25519 " + Ssh().OtherPublicKey() + "\n";
    {
        // Keeps a different key for the same address and port, which makes the server's real key a
        // changed one rather than an unknown one. The block ends the stream's life, so the line is
        // on disk before the tunnel reads the file.
        std::ofstream file(TSSHConnection::KnownHostsFile());
        file << kept;
    }
    bool asked = false;
    TSSHConnection tunnel;
    tunnel.ConfirmUnknownHost = [&](const std::string&) {
        asked = true;
        return true;
    };
    std::string message = MessageOf([&] { OpenTunnel(tunnel, Ssh().Password()); });
    EXPECT_EQ(message.rfind("The key of SSH server 127.0.0.1:" + std::to_string(Ssh().Port()) +
                                " does not match the one kept in " + TSSHConnection::KnownHostsFile(),
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("Fingerprint for the key received from server: " + Ssh().HostKeyFingerprint() + "."),
              std::string::npos)
        << message;
    // The callback would have said yes, so this shows that a mismatch is refused before anyone is
    // asked. The kept line must also survive unchanged.
    EXPECT_FALSE(asked);
    EXPECT_FALSE(tunnel.Active());
    EXPECT_EQ(FileText(TSSHConnection::KnownHostsFile()), kept);
}

TEST_F(SshTunnelTest, TheLocalPortIsTheFirstFreeOfTwentyAndIsKept) {
    EXPECT_EQ(TSSHConnection().LocalPort(), 4217);
    AcceptServerKey();
    std::vector<std::unique_ptr<BusyPort>> held;
    // With base 43100 this holds 43100 to 43120. Releasing 43120 leaves twenty busy ports, so the
    // opening fails although the next port is free. Releasing 43119 as well makes the twentieth
    // try succeed, at 43100 + 20 - 1 = 43119.
    int base = HoldConsecutivePorts(TSSHConnection::kLocalPortTries + 1, held);
    ASSERT_NE(base, 0) << "no 21 consecutive free ports on 127.0.0.1";
    // Twenty busy ports with a free one right after them: only twenty are tried.
    held.pop_back();

    TSSHConnection tunnel;
    tunnel.SetLocalPort(base);
    EXPECT_EQ(MessageOf([&] { OpenTunnel(tunnel, Ssh().Password()); }),
              "Can not use SSH tunneling: bing listen port error.");
    EXPECT_FALSE(tunnel.Active());

    held.pop_back();  // the twentieth is free now
    int last = base + TSSHConnection::kLocalPortTries - 1;
    EXPECT_EQ(OpenTunnel(tunnel, Ssh().Password()), last);
    EXPECT_EQ(tunnel.LocalPort(), last);
    EXPECT_TRUE(Listens(last));
    tunnel.Close();
    EXPECT_FALSE(Listens(last));

    // After closing, the tunnel comes up on the same port again.
    EXPECT_EQ(OpenTunnel(tunnel, Ssh().Password()), last);
}

TEST_F(SshTunnelTest, AConnectionTheServerCannotForwardIsClosedAndLoggedAtClosing) {
    AcceptServerKey();
    std::vector<std::unique_ptr<BusyPort>> held;
    int closedPort = HoldConsecutivePorts(1, held);
    ASSERT_NE(closedPort, 0);
    held.clear();  // nothing listens there now

    // Declared outside the block so that it is still attached when the tunnel's destructor runs,
    // and its text can be read afterwards.
    CapturedLog log;
    {
        TSSHConnection tunnel;
        // Opening succeeds although nothing listens at the destination, because the forwarding is
        // tried once a client connects.
        int localPort = tunnel.Open("127.0.0.1", Ssh().Port(), Ssh().User(), Ssh().Password(), closedPort);
        int client = ConnectTo(localPort);
        ASSERT_GE(client, 0);
        // A failure would otherwise hang the test; this is a guard, not a measurement.
        timeval guard{60, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        char byte = 0;
        // Zero means an orderly close by the other end, while running into the 60 second guard
        // would give -1.
        EXPECT_EQ(::recv(client, &byte, 1, 0), 0);  // closed by the tunnel, not timed out
        ::close(client);
    }  // the destructor closes the tunnel
    EXPECT_NE(log.Text().find("the SSH server did not open a channel to port " + std::to_string(closedPort)),
              std::string::npos)
        << log.Text();
}

}  // namespace
}  // namespace stilbrook
