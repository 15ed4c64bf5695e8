// Points the per-user configuration root (and so the per-user store) at a
// fresh scratch folder for the life of the object, so that tests never see
// each other's remembered connections.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/test_env.h"

namespace quarlen::test {

class ScopedConfigHome {
public:
    ScopedConfigHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    const ScratchDir& Dir() const { return dir_; }

private:
    ScratchDir dir_;
    std::optional<std::string> old_;
};

}  // namespace quarlen::test
