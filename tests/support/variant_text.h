// A value's kind and content in one short text ("int64:12", "date:2021-04-23
// 10:20:30.000", "binary:ff"), so that tables of expected values read plainly.
#pragma once

#include <string>

#include "mongo/variant.h"

namespace quarlen::test {

std::string DescribeValue(const TVariant& value);

}  // namespace quarlen::test
