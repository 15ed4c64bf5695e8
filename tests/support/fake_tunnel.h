// A recording stand-in for the SSH tunnel of database logons, installed for
// the life of a ScopedFakeTunnel: it logs every Connect and Disconnect,
// listens "on" a fixed local port and can be told to fail.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "oracle/ssh_tunnel.h"

namespace quarlen::test {

struct TunnelLog {
    std::vector<std::string> Calls;  // "connect host:port", "disconnect"
    std::string FailWith;            // Connect fails with this message when set
    bool Active = false;
    int LocalPort = 4219;
};

class FakeTunnel : public ISSHTunnel {
public:
    explicit FakeTunnel(TunnelLog& log) : log_(log) {}
    void Connect(const std::string& host, int port) override {
        log_.Calls.push_back("connect " + host + ":" + std::to_string(port));
        if (!log_.FailWith.empty()) throw std::runtime_error(log_.FailWith);
        log_.Active = true;
    }
    void Disconnect() override {
        if (log_.Active) log_.Calls.push_back("disconnect");
        log_.Active = false;
    }
    bool IsActive() const override { return log_.Active; }
    int LocalPort() const override { return log_.LocalPort; }

private:
    TunnelLog& log_;
};

// SSH settings that store nothing.
class FakeTunnelOption : public ISSHTunnelOption {
public:
    void LoadFromRegistry(const std::string&) override {}
    void SaveToRegistry(const std::string&) const override {}
    void LoadFromIni(const std::string&, const std::string&) override {}
    void SaveToIni(const std::string&, const std::string&) const override {}
    void LoadFromTunnel(const ISSHTunnel&) override {}
    void ApplyToTunnel(ISSHTunnel&) const override {}
};

// Logons and logon options created while the object lives get the fakes.
class ScopedFakeTunnel {
public:
    ScopedFakeTunnel() {
        SetSSHTunnelProvider({[this] { return std::make_unique<FakeTunnel>(log_); },
                              [] { return std::make_unique<FakeTunnelOption>(); }});
    }
    ~ScopedFakeTunnel() { SetSSHTunnelProvider({}); }
    ScopedFakeTunnel(const ScopedFakeTunnel&) = delete;
    ScopedFakeTunnel& operator=(const ScopedFakeTunnel&) = delete;

    TunnelLog& Log() { return log_; }

private:
    TunnelLog log_;
};

}  // namespace quarlen::test
