// The keys of SSH servers the user has accepted, and the check made on
// every connect. Accepted keys are kept in <per-user data folder>/known_hosts
// in OpenSSH's known_hosts format, one entry per server name: the host, or
// "[host]:port" for a port other than 22.
//
// A key that is not stored yet is shown to the user, who accepts or refuses
// it; a key that differs from the stored one is always refused.
#pragma once

#include <libssh/libssh.h>

#include <filesystem>
#include <functional>
#include <string>

namespace quarlen {

// Asks the user about an unknown server key: question is the text to show
// with OK and Cancel; true accepts (and stores) the key.
using TSSHServerKeyConfirm = std::function<bool(const std::string& question)>;

// The GUI installs its confirmation box here. Without one (the command
// line) an unknown key is refused with a message that says how to accept it.
void SetSSHServerKeyConfirm(TSSHServerKeyConfirm confirm);

std::filesystem::path SSHKnownHostsFile();

// The entry name of a server in the store: host, or "[host]:port".
std::string SSHServerKeyName(const std::string& host, int port);

// The question asked for an unknown key.
std::string SSHServerKeyQuestion(const std::string& fingerprint, int keyBits);

// Checks the key of the server the session has just connected to (the
// session's known_hosts options must name SSHKnownHostsFile). Throws when
// the key is refused, differs from the stored key or cannot be checked.
void VerifySSHServerKey(ssh_session session, const std::string& host, int port);

// "SHA256:" + the Base64 digest of the key, as OpenSSH shows it.
std::string SSHKeyFingerprint(ssh_key key);
// The key's size in bits (the modulus for RSA, the curve for ECDSA).
int SSHKeyBits(ssh_key key);

}  // namespace quarlen
