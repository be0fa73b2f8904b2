// Hand-built wire messages: the parts of the protocol libmongoc does not
// exercise (checksums, fire-and-forget writes, malformed input).
#include "MongoTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace stilbrook::mongotest {
namespace {

// Builds wire messages byte by byte and sends them over a plain socket, so flags, checksums and
// lengths can be set at will. OpMsg frames a request, RawConnection carries it, and ReplyBody
// checks the reply's header and unpacks its document. Each request has an id that the reply must
// repeat, which ties answers to questions. Every test gets a new server, and the large-document
// test uses libmongoc instead of the raw connection.
constexpr int32_t kOpReply = 1;
constexpr int32_t kOpQuery = 2004;
constexpr int32_t kOpMsg = 2013;

// CRC-32C worked out bit by bit without a table. Each byte is mixed into the low end and shifted
// out over eight steps, applying the reflected polynomial whenever a 1 bit leaves. The usual check
// input "123456789" gives 0xE3069283.
uint32_t Crc32c(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
    }
    return ~crc;
}

void PutInt32(std::string& out, int32_t v) {
    // Copies the integer in the host's byte order. The wire format is little-endian, so this
    // relies on a little-endian machine.
    out.append(reinterpret_cast<const char*>(&v), 4);
}

std::string Bytes(const bson_t* doc) {
    return std::string(reinterpret_cast<const char*>(bson_get_data(doc)), doc->len);
}

/// A plain TCP connection speaking raw wire messages.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The outcome is stored because GoogleTest's fatal assertions cannot be used in a
        // constructor. Callers check Connected() before sending.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    // The destructor closes the descriptor, so a copy would close it twice.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }

    void Send(const std::string& message) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error here; otherwise SIGPIPE
        // could end the whole test program.
        ASSERT_EQ(::send(fd_, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
    }

    /// The next whole message, or empty when the server closed the connection.
    std::string Receive() {
        std::string header = ReadExactly(16);
        if (header.size() < 16) return {};
        int32_t length;
        std::memcpy(&length, header.data(), 4);
        // The length field counts the 16 header bytes as well, so a length of 50 leaves 34 to
        // read.
        return header + ReadExactly(static_cast<size_t>(length) - 16);
    }

private:
    std::string ReadExactly(size_t count) {
        std::string out;
        while (out.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            // Waits up to ten seconds for each piece. Silence, an error or a close all end the
            // loop early, and the caller gets fewer bytes than it asked for.
            if (::poll(&p, 1, 10000) <= 0) break;
            char buffer[65536];
            // Never asks for more than is still wanted, so the start of a following message stays
            // in the socket for the next Receive.
            ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - out.size()), 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

    int fd_;
    bool connected_ = false;
};

/// OP_MSG with a body and optional document sequences and checksum.
std::string OpMsg(int32_t requestId, uint32_t flags, const std::string& body,
                  const std::vector<std::pair<std::string, std::vector<std::string>>>& sequences = {}) {
    std::string payload;
    PutInt32(payload, static_cast<int32_t>(flags));
    // Kind 0 marks a section holding a single document, the command body; kind 1 below marks a
    // document sequence.
    payload.push_back('\0');
    payload += body;
    for (const auto& [identifier, docs] : sequences) {
        std::string section = identifier + '\0';
        for (const auto& d : docs) section += d;
        payload.push_back('\1');
        // The section size counts its own four bytes but not the kind byte. For "documents" with
        // three 14-byte documents that is 10 for the name and its terminator, 42 for the documents
        // and 4 for the size, so 56.
        PutInt32(payload, static_cast<int32_t>(section.size() + 4));
        payload += section;
    }
    bool checksum = flags & 1;
    std::string message;
    // The total has to include the four checksum bytes already, because the checksum is taken over
    // the header with its final length.
    PutInt32(message, static_cast<int32_t>(16 + payload.size() + (checksum ? 4 : 0)));
    PutInt32(message, requestId);
    PutInt32(message, 0);
    PutInt32(message, kOpMsg);
    message += payload;
    if (checksum) PutInt32(message, static_cast<int32_t>(Crc32c(message)));
    return message;
}

/// The reply's body document (OP_MSG kind 0 or OP_REPLY's first document).
BsonPtr ReplyBody(const std::string& message, int32_t expectedOpCode, int32_t expectedResponseTo) {
    int32_t responseTo, opCode;
    std::memcpy(&responseTo, message.data() + 8, 4);
    std::memcpy(&opCode, message.data() + 12, 4);
    EXPECT_EQ(opCode, expectedOpCode);
    EXPECT_EQ(responseTo, expectedResponseTo);
    // The document starts after the header, flags and kind byte in OP_MSG, at 21. In OP_REPLY it
    // follows the header, flags, cursor id, starting position and document count, at 36.
    size_t offset = opCode == kOpMsg ? 16 + 4 + 1 : 16 + 4 + 8 + 4 + 4;
    // Copies the bytes, and gives null unless the document's own length matches everything left in
    // the message.
    return BsonPtr(
        bson_new_from_data(reinterpret_cast<const uint8_t*>(message.data() + offset), message.size() - offset));
}

int32_t IntField(const bson_t* doc, const char* path) {
    bson_iter_t it;
    // Takes a dotted path and returns -1 when it leads nowhere.
    if (!bson_iter_init(&it, doc) || !bson_iter_find_descendant(&it, path, &it)) return -1;
    return static_cast<int32_t>(bson_iter_as_int64(&it));
}

class WireProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<MongoServer>();
        connection_ = std::make_unique<RawConnection>(server_->Port());
        ASSERT_TRUE(connection_->Connected());
    }
    std::unique_ptr<MongoServer> server_;
    std::unique_ptr<RawConnection> connection_;
};

TEST_F(WireProtocolTest, LegacyQueryHandshakeGetsOpReply) {
    std::string message;
    auto hello = Json(R"({"isMaster": 1, "helloOk": true})");
    std::string payload;
    PutInt32(payload, 0);  // flags
    payload += std::string("admin.$cmd") + '\0';
    PutInt32(payload, 0);   // skip
    PutInt32(payload, -1);  // return
    payload += Bytes(hello.get());
    // The payload is built first because the header opens with the total length.
    PutInt32(message, static_cast<int32_t>(16 + payload.size()));
    PutInt32(message, 41);
    PutInt32(message, 0);
    PutInt32(message, kOpQuery);
    connection_->Send(message + payload);
    auto reply = ReplyBody(connection_->Receive(), kOpReply, 41);
    EXPECT_EQ(IntField(reply.get(), "ismaster"), 1);
    EXPECT_EQ(IntField(reply.get(), "helloOk"), 1);
    EXPECT_EQ(IntField(reply.get(), "maxWireVersion"), 17);
}

TEST_F(WireProtocolTest, ChecksumIsVerifiedAndSequencesAreRead) {
    auto insert = Json(R"({"insert": "seq", "$db": "wire"})");
    std::vector<std::string> docs;
    for (int i = 0; i < 3; ++i) {
        BsonPtr d(BCON_NEW("_id", BCON_INT32(i)));
        docs.push_back(Bytes(d.get()));
    }
    // Flag bit 0 announces a checksum. The body has no "documents" field, so an n of 3 can come
    // only from the sequence.
    connection_->Send(OpMsg(7, 1, Bytes(insert.get()), {{"documents", docs}}));
    auto reply = ReplyBody(connection_->Receive(), kOpMsg, 7);
    EXPECT_EQ(IntField(reply.get(), "n"), 3);
    EXPECT_EQ(IntField(reply.get(), "ok"), 1);

    std::string corrupt = OpMsg(8, 1, Bytes(insert.get()), {{"documents", docs}});
    // Changes just the last checksum byte, leaving the lengths and documents valid, so the
    // mismatch is the only ground for refusal.
    corrupt[corrupt.size() - 1] ^= 0x55;
    connection_->Send(corrupt);
    EXPECT_EQ(connection_->Receive(), "") << "a bad checksum closes the connection";
}

TEST_F(WireProtocolTest, MoreToComeWritesWithoutAnswering) {
    auto insert =
        Json(R"({"insert": "quiet", "documents": [{"_id": 1}, {"_id": 2}], "$db": "wire", "writeConcern": {"w": 0}})");
    // Flag value 2 is moreToCome, which tells the server to send no reply.
    connection_->Send(OpMsg(9, 2, Bytes(insert.get())));
    auto count = Json(R"({"count": "quiet", "$db": "wire"})");
    // Messages on one connection are handled in order, so the count sees both inserts. A stray
    // reply to request 9 would arrive first and fail the responseTo check.
    connection_->Send(OpMsg(10, 0, Bytes(count.get())));
    auto reply = ReplyBody(connection_->Receive(), kOpMsg, 10);  // the first answer is the count's
    EXPECT_EQ(IntField(reply.get(), "n"), 2);
}

TEST_F(WireProtocolTest, MalformedMessagesCloseTheConnection) {
    struct Case {
        const char* what;
        std::string message;
    } cases[] = {
        {"length beyond maxMessageSizeBytes",
         [] {
             std::string m;
             // One byte above the 48000000 limit announced in hello. Only the header is sent, so
             // the server must refuse on the length alone rather than wait for the rest.
             PutInt32(m, 48000001);
             PutInt32(m, 1);
             PutInt32(m, 0);
             PutInt32(m, kOpMsg);
             return m;
         }()},
        {"body length past the message end",
         [] {
             std::string body = "\x40\x00\x00\x00\x00";
             return OpMsg(1, 0, body);
         }()},
        {"unknown opcode",
         [] {
             std::string m;
             // The length is right, 16 header bytes plus 4, so only the opcode can be the reason
             // for refusal.
             PutInt32(m, 20);
             PutInt32(m, 1);
             PutInt32(m, 0);
             PutInt32(m, 2010);
             PutInt32(m, 0);
             return m;
         }()},
    };
    for (const auto& c : cases) {
        // A new connection for each case, since the server is expected to close it.
        RawConnection connection(server_->Port());
        ASSERT_TRUE(connection.Connected());
        connection.Send(c.message);
        EXPECT_EQ(connection.Receive(), "") << c.what;
    }
    // The server itself carries on.
    auto client = server_->Connect();
    EXPECT_TRUE(RunCommand(client.get(), "admin", R"({"ping": 1})").ok);
}

TEST_F(WireProtocolTest, LargeDocumentsNearTheSizeLimitRoundTrip) {
    auto client = server_->Connect();
    auto coll = GetCollection(client.get(), "wire", "large");
    // The other parts of the document take 25 bytes, so it comes to 16777141 bytes, 75 below the
    // 16 MiB limit.
    std::string filler(16 * 1024 * 1024 - 100, 'x');
    BsonPtr doc(BCON_NEW("_id", BCON_INT32(1), "blob", BCON_UTF8(filler.c_str())));
    ASSERT_LE(doc->len, 16u * 1024 * 1024);
    bson_error_t error;
    ASSERT_TRUE(mongoc_collection_insert_one(coll.get(), doc.get(), nullptr, nullptr, &error)) << error.message;
    auto filter = Json(R"({"_id": 1})");
    CursorPtr cursor(mongoc_collection_find_with_opts(coll.get(), filter.get(), nullptr, nullptr));
    const bson_t* found;
    ASSERT_TRUE(mongoc_cursor_next(cursor.get(), &found));
    // bson_equal compares the raw bytes, so field order and types must survive too.
    EXPECT_TRUE(bson_equal(found, doc.get()));
}

}  // namespace
}  // namespace stilbrook::mongotest
