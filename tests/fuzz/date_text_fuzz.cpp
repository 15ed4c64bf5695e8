// libFuzzer target: date texts, as the JSON reader (ISODate, date parts) and
// the date-format detection and parsing of text columns read them. Beyond
// "no crash": a text detected as of a format is parsed by that format.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/date_text.h"
#include "data/date_format_parser.h"
#include "quietly.h"

using namespace quarlen;

// The parsers refuse bad texts with runtime errors; a logic error (a
// position out of range, say) is a finding.
using Refused = std::runtime_error;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TDateFormatParser parser;
    std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::Quietly<Refused>([&] { ParseISODateText(text); });
    fuzz::Quietly<Refused>([&] { ParseDateParts(text); });
    std::string format = parser.DetectFormat(text);
    fuzz::Quietly<Refused>([&] {
        if (!format.empty() && parser.Detector().FindRow(format) != nullptr &&
            !parser.TryParseDateTime(text, format))
            std::abort();
    });
    return 0;
}
