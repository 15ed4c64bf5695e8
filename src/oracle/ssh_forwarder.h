// Local port forwarding over an authenticated SSH session: every connection
// accepted on the listening socket gets a "direct-tcpip" channel to the
// destination, and bytes are pumped both ways until both sides have
// finished. The forwarding is served by a background thread, which owns the
// session from construction until Stop returns; nothing else may use the
// session meanwhile.
#pragma once

#include <libssh/libssh.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarlen {

class TSSHForwarder {
public:
    // Takes over listenSocket (a listening TCP socket) and starts serving.
    TSSHForwarder(ssh_session session, int listenSocket, std::string destHost, int destPort);
    ~TSSHForwarder();
    TSSHForwarder(const TSSHForwarder&) = delete;
    TSSHForwarder& operator=(const TSSHForwarder&) = delete;

    // Closes the forwarded connections and the listening socket and waits
    // for the thread to end. Safe to call more than once.
    void Stop();
    // False once stopped or once the SSH session was lost.
    bool Running() const { return running_; }
    // Why the last forwarded connection failed (for example the server's
    // refusal to open the channel); empty when none failed.
    std::string LastError() const;

private:
    struct TLink;
    void Run();
    void Serve();
    // False, with the reason kept, when the SSH connection is gone.
    bool SessionAlive();
    void Accept(std::vector<TLink>& links);
    void ServeLocal(TLink& link, short revents);
    void DrainChannels(std::vector<TLink>& links);
    void Fail(TLink& link, const std::string& why);

    ssh_session session_;
    ssh_event event_ = nullptr;
    int listenSocket_;
    int wakeFd_ = -1;
    std::string destHost_;
    int destPort_;
    std::atomic<bool> running_{true};
    mutable std::mutex errorMutex_;
    std::string lastError_;
    std::thread thread_;
};

}  // namespace quarlen
