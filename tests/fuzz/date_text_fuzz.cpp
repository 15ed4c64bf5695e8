// libFuzzer target: date texts, as the JSON reader (ISODate, date parts) and
// the date-format detection and parsing of text columns read them. Beyond
// "no crash": a text detected as of a format is parsed by that format.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/date_text.h"
#include "data/date_format_parser.h"

using namespace quarlen;

namespace {

template <class Parse>
void Quietly(Parse parse) {
    try {
        parse();
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TDateFormatParser parser;
    std::string text(reinterpret_cast<const char*>(data), size);
    Quietly([&] { ParseISODateText(text); });
    Quietly([&] { ParseDateParts(text); });
    std::string format = parser.DetectFormat(text);
    Quietly([&] {
        if (!format.empty() && parser.Detector().FindRow(format) != nullptr &&
            !parser.TryParseDateTime(text, format))
            std::abort();
    });
    return 0;
}
