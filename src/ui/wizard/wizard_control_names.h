// The names of the controls every wizard page window has (the steps list
// and the buttons that move between pages) and of the summary page's own.
// The names of the page parts are beside their families: source/, dest/,
// and in ui/ those the page-part packages there look up (options, run page,
// maps); shared ones in ui/common_control_names.h.
#pragma once

namespace quarlen::wizard_controls {

inline constexpr const char* lstSteps = "lstSteps";
inline constexpr const char* btnBack = "btnBack";
inline constexpr const char* btnNext = "btnNext";

// The summary page.
inline constexpr const char* memSummary = "memSummary";
// The summary page's preview button and the memo of its viewer.
inline constexpr const char* btnPreview = "btnPreview";
inline constexpr const char* memPreview = "memPreview";
// The summary page's tree of the related tables embedded into each item.
inline constexpr const char* tvEmbedSummary = "tvEmbedSummary";

}  // namespace quarlen::wizard_controls
