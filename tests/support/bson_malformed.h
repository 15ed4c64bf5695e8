// Malformed BSON documents, crafted in code and kept as files, with the
// message reading each one must fail with; shared by the tests of the
// decoder and of the iterator, which must refuse them alike.
#pragma once

#include <string>
#include <vector>

namespace quarlen::test {

struct Malformed {
    const char* name;
    std::string bytes;
    std::string message;
    bool invalidOperation = false;
};

// Malformed documents and the message each must give. Offsets count from the
// start of the document being read.
std::vector<Malformed> MalformedCases();

// A crafted corrupt document of tests/mongo/bson_corrupt/ (several found by
// fuzzing) and its message, as expected.txt lists them.
struct CorruptBSON {
    std::string file;
    std::string bytes;
    std::string message;
};

std::vector<CorruptBSON> CorruptFixtures();

}  // namespace quarlen::test
