// The TCP socket against listeners opened by the test on loopback addresses.
#include "mongo/tcp_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "support/test_env.h"

namespace quarlen {
namespace {

// A listening socket on a loopback address of the family, any port.
class Listener {
public:
    // Binds loopback with port 0 so the system picks a free port, then reads it back with
    // getsockname. A failed bind or listen leaves bound_ false instead of throwing, which lets the
    // IPv6 test skip.
    explicit Listener(int family) {
        fd_ = ::socket(family, SOCK_STREAM, 0);
        sockaddr_storage address{};
        // size is passed by address to getsockname too, so it must hold the length of the family's
        // structure.
        socklen_t size;
        if (family == AF_INET6) {
            auto* a6 = reinterpret_cast<sockaddr_in6*>(&address);
            a6->sin6_family = AF_INET6;
            a6->sin6_addr = in6addr_loopback;
            size = sizeof *a6;
        } else {
            auto* a4 = reinterpret_cast<sockaddr_in*>(&address);
            a4->sin_family = AF_INET;
            a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *a4;
        }
        bound_ =
            ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 4) == 0;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        // The port comes back in network byte order, hence ntohs.
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    // An accepted connection still open is closed as well; peer_ is -1 when there is none.
    ~Listener() {
        if (peer_ >= 0) ::close(peer_);
        ::close(fd_);
    }
    bool Bound() const { return bound_; }
    int Port() const { return port_; }
    // The accepted descriptor is kept in peer_ so that Reset, ClosePeer and the destructor close
    // it.
    int Accept() { return peer_ = ::accept(fd_, nullptr, nullptr); }
    // Closes the accepted connection with a reset rather than an orderly close.
    void Reset() {
        // Linger on with a zero timeout makes close send a reset and drop unsent data, unlike the
        // orderly close of ClosePeer.
        linger hard{1, 0};
        ::setsockopt(peer_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(peer_);
        peer_ = -1;
    }
    void ClosePeer() {
        ::close(peer_);
        peer_ = -1;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    int port_ = 0;
    bool bound_ = false;
};

// Connect returns before Accept because the listen backlog completes the handshake; the peer is
// taken from the queue afterwards.
TEST(TcpSocket, Ipv4AddressTextConnectsAndCarriesBytesBothWays) {
    Listener listener(AF_INET);
    TTcpSocket socket;
    socket.Connect("127.0.0.1", listener.Port());
    ASSERT_TRUE(socket.Connected());
    EXPECT_EQ(socket.Address(), "127.0.0.1:" + std::to_string(listener.Port()));
    int peer = listener.Accept();

    const std::string request = "hello, server";
    socket.SendAll(request.data(), request.size());
    char received[64] = {};
    // MSG_WAITALL makes recv wait for the whole request, so a send that arrives in pieces still
    // compares as one.
    ASSERT_EQ(::recv(peer, received, request.size(), MSG_WAITALL),
              static_cast<ssize_t>(request.size()));
    EXPECT_EQ(std::string(received, request.size()), request);

    const std::string answer(100000, 'x');
    // 100000 bytes may not fit in the socket buffers, so the peer writes from another thread while
    // ReceiveAll keeps reading until the full length has come.
    std::thread writer([&] { ::send(peer, answer.data(), answer.size(), 0); });
    std::string got(answer.size(), '\0');
    EXPECT_EQ(socket.ReceiveAll(got.data(), got.size()), answer.size());
    writer.join();
    EXPECT_EQ(got, answer);
}

TEST(TcpSocket, Ipv6LoopbackConnects) {
    Listener listener(AF_INET6);
    if (!listener.Bound()) GTEST_SKIP() << "this machine has no IPv6 loopback";
    TTcpSocket socket;
    socket.Connect("::1", listener.Port());
    EXPECT_TRUE(socket.Connected());
    EXPECT_EQ(socket.Address(), "[::1]:" + std::to_string(listener.Port()));
}

TEST(TcpSocket, NameIsResolvedAndItsAddressesTriedInTurn) {
    // "localhost" may resolve to ::1 first; only 127.0.0.1 listens here.
    Listener listener(AF_INET);
    TTcpSocket socket;
    // Connect has to get past a refused ::1 to the IPv4 address, and Address reports the one that
    // answered.
    socket.Connect("localhost", listener.Port());
    EXPECT_TRUE(socket.Connected());
    EXPECT_EQ(socket.Address(), "127.0.0.1:" + std::to_string(listener.Port()));
}

TEST(TcpSocket, FamilyRestrictsTheAddressesUsed) {
    Listener listener(AF_INET);
    // The family given to the constructor limits addresses to IPv6, so an IPv4 literal leaves
    // nothing to try and Connect throws.
    TTcpSocket socket(AF_INET6);
    EXPECT_THROW(socket.Connect("127.0.0.1", listener.Port()), ETcpSocketError);
    EXPECT_FALSE(socket.Connected());
}

TEST(TcpSocket, HostBeginningWithADigitIsNeverLookedUpByName) {
    // Each host starts with a digit but is no valid numeric address, so it must fail with a
    // message rather than be resolved as a name.
    for (const char* host : {"1nvalid.example", "999.1.1.1", "127.0.0.1.5"}) {
        TTcpSocket socket;
        try {
            socket.Connect(host, 27017);
            ADD_FAILURE() << host << " connected";
        } catch (const ETcpSocketError& error) {
            EXPECT_STRNE(error.what(), "") << host;
        }
        EXPECT_FALSE(socket.Connected());
    }
}

TEST(TcpSocket, FailuresCarryTheSystemMessage) {
    TTcpSocket socket;
    // No one listens on this port, so the connect is refused and the message is the system's text
    // for ECONNREFUSED.
    int port = test::FreeLoopbackPort();
    try {
        socket.Connect("127.0.0.1", port);
        FAIL() << "connected to a port nobody listens on";
    } catch (const ETcpSocketError& error) {
        EXPECT_STREQ(error.what(), std::strerror(ECONNREFUSED));
    }
    EXPECT_FALSE(socket.Connected());
    // Names under .invalid never resolve, so this is a lookup failure raised as the same error
    // type.
    EXPECT_THROW(socket.Connect("no-such-host.invalid", port), ETcpSocketError);
}

TEST(TcpSocket, PeerCloseReadsAsZeroBytes) {
    Listener listener(AF_INET);
    TTcpSocket socket;
    socket.Connect("127.0.0.1", listener.Port());
    listener.Accept();
    listener.ClosePeer();
    char byte;
    // An orderly close by the peer reads as 0 bytes and leaves the socket Connected; the caller
    // decides what the end of the stream means.
    EXPECT_EQ(socket.ReceiveBuf(&byte, 1), 0u);
    EXPECT_TRUE(socket.Connected());
}

TEST(TcpSocket, SendErrorDisconnectsWithoutSignal) {
    Listener listener(AF_INET);
    TTcpSocket socket;
    socket.Connect("127.0.0.1", listener.Port());
    listener.Accept();
    listener.Reset();
    const std::string block(65536, 'x');
    // After a reset the first sends can still land in the local buffer, so up to 100 blocks of 64
    // KiB go out until the error shows. A SIGPIPE from such a send would end the whole test
    // process instead of reaching the expected throw.
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i) socket.SendAll(block.data(), block.size());
        },
        ETcpSocketError);
    // The failed send closed the socket, so a later receive throws instead of reading.
    EXPECT_FALSE(socket.Connected());
    char byte;
    EXPECT_THROW(socket.ReceiveBuf(&byte, 1), ETcpSocketError);
}

TEST(TcpSocket, DisconnectAllowsConnectingAgain) {
    Listener listener(AF_INET);
    TTcpSocket socket;
    socket.Connect("127.0.0.1", listener.Port());
    socket.Disconnect();
    EXPECT_FALSE(socket.Connected());
    // A second Disconnect on a closed socket is allowed, and the same object can connect again.
    socket.Disconnect();
    socket.Connect("127.0.0.1", listener.Port());
    EXPECT_TRUE(socket.Connected());
    socket.SetNoDelay(true);
}

}  // namespace
}  // namespace quarlen
