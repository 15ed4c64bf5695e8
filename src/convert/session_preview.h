// A preview of a session: the first rows of each item are read and built
// into documents exactly as a run builds them (the item's reader, filters,
// row window, field map and writer), and each finished document goes to a
// sink instead of the destination. Nothing is written anywhere: the writer
// sends nothing, no bad-rows file is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quarlen {

class TConvertSession;
class TConvertItem;

class TSessionPreview {
public:
    using TSink = std::function<void(const std::string& text)>;

    // rows: how many rows of each item are read (at least 1).
    TSessionPreview(TConvertSession& session, std::int64_t rows);

    // Hands every built document to onDocument and the reason of every row
    // or item that would fail to onFailure ("EMP, row 3: ..."). True when
    // nothing failed. A stop request ends it as a failure.
    bool Run(const TSink& onDocument, const TSink& onFailure);

private:
    // Previews the session's current item; false when a row of it failed.
    bool PreviewItem(const std::string& name, const TSink& onDocument, const TSink& onFailure);

    TConvertSession& session_;
    std::int64_t rows_;
};

}  // namespace quarlen
