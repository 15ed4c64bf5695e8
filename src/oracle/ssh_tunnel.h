// The SSH tunnel a database logon may open before its connection, as the
// logon sees it. The SSH client itself lives elsewhere; it joins the logon
// by installing a provider that creates its tunnel and its settings.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quarlen {

// A local port forwarding through an SSH server.
class ISSHTunnel {
public:
    virtual ~ISSHTunnel() = default;

    // Logs on to the SSH server, listens on a free local port and forwards
    // every connection made to it to destHost:destPort as the SSH server
    // sees that address. A tunnel left open is closed first. Fails with the
    // SSH client's message.
    virtual void Connect(const std::string& destHost, int destPort) = 0;
    // Does nothing when the tunnel is not open.
    virtual void Disconnect() = 0;
    virtual bool IsActive() const = 0;
    // The local port listened on since the last Connect.
    virtual int LocalPort() const = 0;
};

// The SSH settings a database logon option carries: host, port, user and
// password of the SSH server, stored beside the logon's own values.
class ISSHTunnelOption {
public:
    virtual ~ISSHTunnelOption() = default;

    // keyPath is the per-user store key of the remembered connection.
    virtual void LoadFromRegistry(const std::string& keyPath) = 0;
    virtual void SaveToRegistry(const std::string& keyPath) const = 0;
    virtual void LoadFromIni(const std::string& fileName, const std::string& section) = 0;
    virtual void SaveToIni(const std::string& fileName, const std::string& section) const = 0;
    // Host, port, user name and password from the tunnel, or into it.
    virtual void LoadFromTunnel(const ISSHTunnel& tunnel) = 0;
    virtual void ApplyToTunnel(ISSHTunnel& tunnel) const = 0;
};

// Creates the SSH objects of new logons and logon options. Without a
// provider (or with empty functions) a logon has no tunnel: SSH settings are
// not read and a logon that asks for SSH fails.
struct TSSHTunnelProvider {
    std::function<std::unique_ptr<ISSHTunnel>()> CreateTunnel;
    std::function<std::unique_ptr<ISSHTunnelOption>()> CreateOption;
};

void SetSSHTunnelProvider(TSSHTunnelProvider provider);
std::unique_ptr<ISSHTunnel> CreateSSHTunnel();
std::unique_ptr<ISSHTunnelOption> CreateSSHTunnelOption();

}  // namespace quarlen
