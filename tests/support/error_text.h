// The message of the exception a call raises, for tests that compare
// failure texts.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>

namespace quarlen::test {

// The message of the exception of type E (any standard exception by default)
// that the call raises; a failure of the test when it raises nothing or
// something else.
template <class E = std::exception, class Call>
std::string MessageOf(Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        if constexpr (std::is_same_v<E, std::exception>)
            return error.what();
        else if (dynamic_cast<const E*>(&error))
            return error.what();
        ADD_FAILURE() << "unexpected exception: " << error.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

}  // namespace quarlen::test
