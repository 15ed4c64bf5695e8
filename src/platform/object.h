// Root of the classes that are created by name or described in logs by their
// class name ("DataReader class TUniDBReader").
#pragma once

#include <string>

namespace quarlen {

class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const = 0;
};

}  // namespace quarlen
