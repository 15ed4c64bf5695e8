// Bounded waits on sockets that a stop request ends: the MongoDB client and
// the SSH tunnel wait through these instead of blocking in the system.
#pragma once

namespace quarlen {

enum class TSocketWait {
    Ready,     // the socket is ready for what was asked (or has an error to tell)
    TimedOut,  // the time limit passed first
    Stopped,   // a stop was requested, and its grace passed, first
};

// Waits until the socket is ready for `events` (poll's POLLIN, POLLOUT),
// no longer than timeoutMs (0 or less: no limit) and no longer than the
// grace of a stop request (see platform/stop_request.h), looking at it
// every slice.
TSocketWait WaitForSocket(int fd, short events, int timeoutMs);

// Connects the socket to the address within timeoutMs (0 or less: no
// limit) and the stop request; answers 0 or the errno of the failure
// (ETIMEDOUT when the time ran out, ECANCELED when stopped). The socket is
// blocking again afterwards.
int ConnectWithin(int fd, const void* address, unsigned addressLength, int timeoutMs);

// TCP keep-alive with probes after two minutes of silence, so that a peer
// that vanished without a word (a half-open connection after a network
// fault) is noticed in minutes rather than the system's two hours. Best
// effort: a socket that refuses stays as it was.
void SetKeepAlive(int fd);

}  // namespace quarlen
