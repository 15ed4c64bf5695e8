// The cipher of stored passwords (the "Password" values of the logon options
// and the SSH password, in the per-user store and in INI files).
//
// Every block of eight bytes is enciphered by itself with DES (electronic
// code book) under a key derived at run time, and written as upper-case
// hexadecimal digits, 16 per block. The text is padded with NUL bytes to a
// whole block, so a password cannot end in a NUL character.
//
// A password is enciphered as its UTF-8 bytes. For ASCII passwords that is
// the same as taking the low byte of each character; other characters
// survive the round trip instead of losing their high bytes. A deciphered
// text that is not valid UTF-8 was written by an older 8-bit tool and is
// read as ISO-8859-1.
#pragma once

#include <string>
#include <string_view>

namespace quarlen {

// Fails with "Error: the last char is NULL char." when the text ends in NUL.
std::string EncryptPassword(std::string_view text);
// Fails with "Error: not a Hex String" on a character that is no hexadecimal
// digit. An odd last digit and an incomplete last block are ignored.
std::string DecryptPassword(std::string_view hex);

// One DES block under an eight-byte key (FIPS 46-3), exposed for the
// known-answer tests.
std::string DesEcbBlock(std::string_view key8, std::string_view block8, bool encrypt);

}  // namespace quarlen
