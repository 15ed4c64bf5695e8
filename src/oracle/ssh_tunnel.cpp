/*
 * Keeps the one process-wide tunnel provider and creates tunnels and tunnel options through it;
 * each factory returns null while its function is unset.
 */
#include "oracle/ssh_tunnel.h"

namespace quarlen {

namespace {

TSSHTunnelProvider& Provider() {
    static TSSHTunnelProvider provider;
    return provider;
}

}  // namespace

void SetSSHTunnelProvider(TSSHTunnelProvider provider) { Provider() = std::move(provider); }

std::unique_ptr<ISSHTunnel> CreateSSHTunnel() {
    return Provider().CreateTunnel ? Provider().CreateTunnel() : nullptr;
}

std::unique_ptr<ISSHTunnelOption> CreateSSHTunnelOption() {
    return Provider().CreateOption ? Provider().CreateOption() : nullptr;
}

}  // namespace quarlen
