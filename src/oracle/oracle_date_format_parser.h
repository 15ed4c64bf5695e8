// The date parser of the Oracle kind, created by name for column structures
// whose database kind is "Oracle". Oracle values reach the program as the
// access layer's texts, which the generic formats already read, so it keeps
// the generic behaviour; it is a class of its own so that the kind's parser
// can be looked up like every kind-specific class.
#pragma once

#include "data/date_format_parser.h"
#include "platform/object.h"

namespace quarlen {

class TOracleDateFormatParser : public TDateFormatParser, public TObject {
public:
    std::string ClassName() const override { return "TOracleDateFormatParser"; }
};

}  // namespace quarlen
