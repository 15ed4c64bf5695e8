// libFuzzer target: a MongoDB server whose replies are the input. A loopback
// listener answers each request the client sends with the next message of
// the input (its responseTo set to the request, unless the message asks for
// its own), and closes the connection when the input is spent. The client
// opens the wire (handshake), runs a command, walks a cursor through its
// batches and inserts a batch: whatever the replies hold, it must fail
// cleanly, never hang and never touch memory it does not own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mongo/mongo_wire.h"
#include "mongo/mongo_wire_query.h"
#include "quietly.h"

using namespace quarlen;
using quarlen::fuzz::Quietly;

namespace {

// A message of the input: its declared length, when that fits what is left,
// else the rest. A message whose requestID (bytes 4 to 7) is 0x7FFFFFFF keeps
// its own responseTo, so that replies to unknown requests are tried too.
std::vector<std::string> Messages(std::string_view input) {
    std::vector<std::string> messages;
    while (input.size() >= 4) {
        std::uint32_t length;
        std::memcpy(&length, input.data(), 4);
        std::size_t take = length >= 16 && length <= input.size() ? length : input.size();
        messages.emplace_back(input.substr(0, take));
        input.remove_prefix(take);
    }
    return messages;
}

bool ReadExactly(int handle, char* buffer, std::size_t size) {
    while (size > 0) {
        ssize_t got = ::recv(handle, buffer, size, 0);
        if (got <= 0) return false;
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Reads one request; its requestID, or none when the client went away.
bool ReadRequest(int handle, std::int32_t& requestId) {
    char header[16];
    if (!ReadExactly(handle, header, sizeof header)) return false;
    std::int32_t length;
    std::memcpy(&length, header, 4);
    std::memcpy(&requestId, header + 4, 4);
    if (length < 16) return false;
    std::string body(static_cast<std::size_t>(length) - 16, '\0');
    return ReadExactly(handle, body.data(), body.size());
}

void Serve(int listener, std::vector<std::string> replies) {
    int handle = ::accept(listener, nullptr, nullptr);
    if (handle < 0) return;
    for (std::string& reply : replies) {
        std::int32_t requestId;
        if (!ReadRequest(handle, requestId)) break;
        std::int32_t own;
        if (reply.size() >= 12) {
            std::memcpy(&own, reply.data() + 4, 4);
            if (own != 0x7FFFFFFF) std::memcpy(reply.data() + 8, &requestId, 4);
        }
        if (::send(handle, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) break;
    }
    ::shutdown(handle, SHUT_RDWR);
    ::close(handle);
}

int Listener(int& port) {
    int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(handle, 4) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        __builtin_trap();
    port = ntohs(address.sin_port);
    return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int port = 0;
    static int listener = Listener(port);
    std::thread server(Serve, listener,
                       Messages(std::string_view(reinterpret_cast<const char*>(data), size)));
    {
        TMongoWire wire("db");
        Quietly([&] { wire.Open("127.0.0.1", port); });
        Quietly([&] { wire.RunCommand(BuildBSONDocument({"ping", 1})); });
        Quietly([&] {
            TMongoWireQuery cursor(wire);
            cursor.SetNumberToReturn(2);
            cursor.Query("rows");
            IBSONDocumentPtr row = NewBSONDocument();
            for (int i = 0; i < 64 && cursor.Next(row); ++i) {
            }
        });
        Quietly([&] {
            std::string documents = SaveBSON(*BuildBSONDocument({"a", 1}));
            std::vector<std::size_t> ends = {documents.size()};
            documents += SaveBSON(*BuildBSONDocument({"b", "text"}));
            ends.push_back(documents.size());
            TMongoInsertOutcome outcome;
            wire.InsertMany("rows", documents, ends, outcome);
        });
    }  // the wire closes its socket: the server sees the client go
    server.join();
    return 0;
}
