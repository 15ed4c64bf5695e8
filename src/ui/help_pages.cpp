/*
 * Locates a help page by trying a fixed list of folders derived from the program's own folder,
 * plus a build-time source folder when one is defined. The first match is opened with the
 * desktop's URL handler. A failure to find the page is raised as an exception that names the page.
 */
#include "ui/help_pages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

namespace quarlen {

namespace {

QStringList HelpFolders() {
    const QString programDir = QCoreApplication::applicationDirPath();
    // The order sets precedence: installed documentation first, then help beside the program, then
    // one level up. The first folder holding the page wins.
    QStringList folders = {programDir + "/../share/doc/quarlen/help", programDir + "/help",
                           programDir + "/../help"};
#ifdef QUARLEN_SOURCE_HELP_DIR
    folders << QUARLEN_SOURCE_HELP_DIR;
#endif
    return folders;
}

}  // namespace

QString HelpPageFile(const QString& page) {
    for (const QString& folder : HelpFolders()) {
        const QFileInfo file(folder + "/" + page);
        // canonicalFilePath resolves the ".." parts, so
        // "<prefix>/bin/../share/doc/quarlen/help/index.html" comes back as
        // "<prefix>/share/doc/quarlen/help/index.html".
        if (file.exists()) return file.canonicalFilePath();
    }
    return {};
}

void OpenHelpPage(const QString& page) {
    const QString file = HelpPageFile(page);
    if (file.isEmpty())
        throw std::runtime_error("Can not find the help page help/" + page.toStdString() +
                                 "; install the program with its documentation "
                                 "(cmake --install) to have it.");
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace quarlen
