// libFuzzer target: SASLprep of passwords. Beyond "no crash": what it
// accepts is prepared already (preparing it again changes nothing) and is
// valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mongo/saslprep.h"
#include "platform/text_codec.h"

using namespace quarlen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string prepared;
    try {
        prepared = SaslPrep(text);
    } catch (const ESaslPrepError&) {
        return 0;
    }
    if (!IsValidUtf8(prepared)) std::abort();
    if (SaslPrep(prepared) != prepared) std::abort();
    return 0;
}
