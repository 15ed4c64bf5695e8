/*
 * Tests the socket helpers over real sockets. WaitForSocket must return Ready, TimedOut or
 * Stopped, and must honour the grace it allows after a stop request. ConnectWithin reports success
 * or an errno, and SetKeepAlive sets the TCP keep-alive options. The stop request is process-wide
 * state, so each test that raises it clears it before ending, and later waits run normally.
 */
#include "platform/socket_wait.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/stop_request.h"

namespace quarlen {
namespace {

using std::chrono::steady_clock;

double SecondsSince(steady_clock::time_point start) {
    return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// A connected pair of stream sockets, closed when it goes.
struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    ~SocketPair() {
        ::close(fd[0]);
        ::close(fd[1]);
    }
};

TEST(SocketWait, ReadyTimedOutOrStopped) {
    SocketPair pair;
    auto start = steady_clock::now();
    // Nothing was written, so the read wait runs its full 250 ms; the check accepts anything from
    // 0.2 s up.
    EXPECT_EQ(WaitForSocket(pair.fd[0], POLLIN, 250), TSocketWait::TimedOut);
    EXPECT_GE(SecondsSince(start), 0.2);
    EXPECT_EQ(WaitForSocket(pair.fd[0], POLLOUT, 250), TSocketWait::Ready);
    ASSERT_EQ(::write(pair.fd[1], "x", 1), 1);
    // A zero limit still returns Ready at once because data is already waiting.
    EXPECT_EQ(WaitForSocket(pair.fd[0], POLLIN, 0), TSocketWait::Ready);
}

// Without a time limit only the stop request ends the wait: after its grace
// (for a reply on its way) and a slice at most.
TEST(SocketWait, AStopRequestEndsAWaitWithoutLimit) {
    SocketPair pair;
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        RequestStop();
    });
    auto start = steady_clock::now();
    // The stop arrives 200 ms in; the bounds below require at least 0.9 s of grace after it and
    // the whole wait under 2.5 s.
    TSocketWait result = WaitForSocket(pair.fd[0], POLLIN, 0);
    double seconds = SecondsSince(start);
    stopper.join();
    EXPECT_TRUE(StopRequested());
    // Both flags are up after the wait, and ClearStopRequest resets both, as the checks after it
    // show.
    EXPECT_TRUE(StopGraceOver());
    ClearStopRequest();
    EXPECT_EQ(result, TSocketWait::Stopped);
    EXPECT_GE(seconds, 0.2 + 0.9);
    EXPECT_LT(seconds, 2.5);
    EXPECT_FALSE(StopRequested());
    EXPECT_FALSE(StopGraceOver());
}

// Within the grace a socket that becomes ready is still served.
TEST(SocketWait, AReplyWithinTheGraceIsStillTaken) {
    SocketPair pair;
    RequestStop();
    std::thread replier([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(::write(pair.fd[1], "x", 1), 1);
    });
    // The stop is requested before the wait starts; the write 300 ms later falls inside the grace,
    // so the wait ends Ready with the grace not yet over.
    TSocketWait result = WaitForSocket(pair.fd[0], POLLIN, 0);
    replier.join();
    EXPECT_FALSE(StopGraceOver());
    ClearStopRequest();
    EXPECT_EQ(result, TSocketWait::Ready);
}

TEST(SocketWait, ConnectWithinTellsTheOutcome) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address has port 0, so the system picks a free port; getsockname reads it back
    // for the client.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(ConnectWithin(client, &address, sizeof address, 1000), 0);
    ::close(client);
    ::close(listener);
    // The port is free now: refused.
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    // With the listener closed the same port refuses, reported as the errno value itself rather
    // than -1.
    EXPECT_EQ(ConnectWithin(client, &address, sizeof address, 1000), ECONNREFUSED);
    ::close(client);
}

TEST(SocketWait, KeepAliveProbesAfterTwoMinutesOfSilence) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    SetKeepAlive(fd);
    int on = 0, idle = 0, interval = 0, probes = 0;
    socklen_t size = sizeof on;
    ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &size);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &size);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, &size);
    ::close(fd);
    EXPECT_EQ(on, 1);
    // With these values probing starts after 120 s of silence and repeats every 20 s, so on Linux
    // a dead peer is given up after about 120 + 6 × 20 = 240 s.
    EXPECT_EQ(idle, 120);
    EXPECT_EQ(interval, 20);
    EXPECT_EQ(probes, 6);
}

}  // namespace
}  // namespace quarlen
