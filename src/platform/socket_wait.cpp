/*
 * WaitForSocket polls in short slices, checking between slices whether a stop request's grace has
 * run out and whether the deadline has passed. ConnectWithin builds on it: it starts a
 * non-blocking connect, waits for writability and reads the outcome from SO_ERROR. The stop state
 * is process-wide, so one stop ends every such wait once its grace passes.
 */
#include "platform/socket_wait.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/stop_request.h"

namespace quarlen {

namespace {

using TClock = std::chrono::steady_clock;

// 120 s of silence before the first probe, then 6 probes 20 s apart: a dead peer is dropped after
// about 120 + 6 × 20 = 240 s.
constexpr int kKeepAliveIdleSeconds = 120;
constexpr int kKeepAliveIntervalSeconds = 20;
constexpr int kKeepAliveProbes = 6;

}  // namespace

TSocketWait WaitForSocket(int fd, short events, int timeoutMs) {
    const bool limited = timeoutMs > 0;
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // A stop ends the wait only once its grace has passed, not as soon as it is requested.
        if (StopGraceOver()) return TSocketWait::Stopped;
        auto slice = std::chrono::duration_cast<std::chrono::milliseconds>(kStopPollSlice);
        if (limited) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
            if (left.count() <= 0) return TSocketWait::TimedOut;
            // The slice never exceeds the time left; once truncation leaves 0 ms, the wait reports
            // TimedOut.
            slice = std::min(slice, left);
        }
        pollfd wait{fd, events, 0};
        // An interrupted poll (EINTR) goes round again and sees the request.
        if (::poll(&wait, 1, static_cast<int>(slice.count())) > 0) return TSocketWait::Ready;
    }
}

int ConnectWithin(int fd, const void* address, unsigned addressLength, int timeoutMs) {
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(fd, static_cast<const sockaddr*>(address), addressLength) != 0) {
        error = errno;
        // An interrupted connect goes on in the background, so it is waited for like one in
        // progress.
        if (error == EINPROGRESS || error == EINTR) {
            switch (WaitForSocket(fd, POLLOUT, timeoutMs)) {
                case TSocketWait::TimedOut:
                    error = ETIMEDOUT;
                    break;
                case TSocketWait::Stopped:
                    error = ECANCELED;
                    break;
                case TSocketWait::Ready: {
                    socklen_t size = sizeof error;
                    // SO_ERROR holds the connect's result: 0 on success, otherwise its errno.
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
                    break;
                }
            }
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return error;
}

void SetKeepAlive(int fd) {
    int on = 1;
    // When enabling fails, the timing options are not tried; their own failures are ignored.
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return;
    int idle = kKeepAliveIdleSeconds, interval = kKeepAliveIntervalSeconds,
        probes = kKeepAliveProbes;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

}  // namespace quarlen
