// The help pages (HTML, opened in the desktop's browser). They are found
// installed with the documentation (<prefix>/share/doc/quarlen/help/, beside
// <prefix>/bin/quarlen), copied into the build folder (build/help/, for the
// programs in build/ and build/tests/), or in the source tree the program
// was built from.
#pragma once

#include <QString>

namespace quarlen {

// The help page of each window that has a Help button or entry.
inline constexpr const char* kMainHelpPage = "index.html";
inline constexpr const char* kLogonHelpPage = "logon.html";

// The full path of the page, or empty when no help folder holds it.
QString HelpPageFile(const QString& page);
// Opens the page in the browser; fails, naming the page, when it is nowhere.
void OpenHelpPage(const QString& page);

}  // namespace quarlen
