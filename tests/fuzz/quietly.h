// Shared by the fuzz targets: runs one step whose refusals are expected.
#pragma once

#include <exception>

namespace quarlen::fuzz {

// Runs the step; an Error it raises is the expected refusal of a bad input
// and ends the step. Anything else reaches libFuzzer as a finding.
template <class Error = std::exception, class Step>
void Quietly(Step step) {
    try {
        step();
    } catch (const Error&) {
    }
}

}  // namespace quarlen::fuzz
