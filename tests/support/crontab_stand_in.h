// A stand-in for the crontab program, first on PATH for the life of the
// object, so that tests never read or write the machine's real crontab. It
// keeps the table in a scratch file: "crontab -l" prints it (or says "no
// crontab for <user>" and fails while there is none), "crontab -" replaces it
// with its input. With Refuse set, "crontab -" fails with that text.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/test_env.h"

namespace quarlen::test {

class CrontabStandIn {
public:
    CrontabStandIn() {
        WriteFileBytes(dir_ / "crontab", R"sh(#!/bin/sh
here=$(dirname "$0")
case "$1" in
-l) if [ -f "$here/table" ]; then cat "$here/table"; else
      echo "no crontab for $(id -un)" >&2; exit 1; fi ;;
-) if [ -f "$here/refuse" ]; then cat "$here/refuse" >&2; exit 1; fi
   cat > "$here/table.new" && mv "$here/table.new" "$here/table" ;;
*) echo "crontab stand-in: unknown option $1" >&2; exit 2 ;;
esac
)sh");
        ::chmod((dir_ / "crontab").c_str(), 0755);
        if (const char* old = std::getenv("PATH")) oldPath_ = old;
        ::setenv("PATH", (dir_.Path().string() + ":" + oldPath_.value_or("/usr/bin:/bin")).c_str(),
                 1);
    }
    ~CrontabStandIn() {
        if (oldPath_)
            ::setenv("PATH", oldPath_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    CrontabStandIn(const CrontabStandIn&) = delete;
    CrontabStandIn& operator=(const CrontabStandIn&) = delete;

    bool HasTable() const { return std::filesystem::exists(dir_ / "table"); }
    std::string Table() const { return HasTable() ? ReadFileBytes(dir_ / "table") : ""; }
    void SetTable(const std::string& text) const { WriteFileBytes(dir_ / "table", text); }
    void Refuse(const std::string& error) const { WriteFileBytes(dir_ / "refuse", error); }

private:
    ScratchDir dir_;
    std::optional<std::string> oldPath_;
};

}  // namespace quarlen::test
