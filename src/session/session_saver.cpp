/*
 * Checks the file name typed into the save dialog, asks whether a changed session should be saved,
 * runs the save dialog and saves, and lets the session manager report whether the file exists
 * afterwards. CheckSessionFileName trims the text, places a bare name in the documents folder,
 * adds the default extension and creates a missing file to test that it can be written.
 * TSessionSaver keeps the dialog's MakeBatch answer from SaveAs so TSessionManager can read it
 * after saving. Every manager call needs a view installed first, otherwise RequireView throws
 * std::logic_error.
 */
#include "session/session_saver.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/folders.h"
#include "session/task_session.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // The length runs from the first to the last non-blank character inclusive: for "  a b \n",
    // first is 2 and last is 4, which gives "a b".
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The next search starts after the inserted text, so a replacement that contains the searched
    // text is not replaced again; "a b" with " " to "_" gives "a_b".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Writing one empty line proves that the name can be written before the
// dialog closes; the reason of a failure is the system's.
std::string CreateEmptyFile(const std::string& name) {
    // errno is cleared so that a value left by an earlier call is not reported as this failure.
    errno = 0;
    std::ofstream file(name, std::ios::binary);
    if (file) file << "\n";
    // A file that opened but could not be flushed also counts as a failure.
    if (file && file.flush()) return {};
    return errno ? std::strerror(errno) : "cannot be written";
}

}  // namespace

TSessionFileCheck CheckSessionFileName(const std::string& text, const std::string& defaultExt) {
    TSessionFileCheck check;
    std::string name = Trimmed(text);
    if (name.empty()) {
        check.Error = "Please choose/enter Sessoin file.";
        return check;
    }
    // Only a name without '/' is bare; a name with a folder part is kept as typed, blanks
    // included. "my session" becomes my_session in the Quarlen documents folder.
    if (name.find('/') == std::string::npos)
        name = (DocumentsQuarlenFolder() / ReplaceAll(name, " ", "_")).string();
    // "a" with "uld" becomes "a.uld", while "a.txt" keeps its own extension.
    if (fs::path(name).extension().empty() && !defaultExt.empty()) name += "." + defaultExt;
    // FileName is set before the write test, so a refused name is still shown completed in the
    // edit.
    check.FileName = name;
    std::error_code ignored;
    // An existing file is accepted without a write test; an error from exists counts as missing,
    // so creating the file decides.
    if (!fs::exists(name, ignored)) {
        if (std::string error = CreateEmptyFile(name); !error.empty()) {
            check.Error = "Can not create Session file \"" + name + "\": " + error +
                          ", please select another file.";
            return check;
        }
    }
    check.Accepted = true;
    return check;
}

bool TSessionSaver::AskSave() {
    if (session_.IsBlank() || !session_.IsChanged()) return false;
    return view_.AskYesNo("Save changed session now?\r\n" + session_.GetCaption());
}

void TSessionSaver::SaveAs() {
    TSessionSaveRequest request{session_.FileName, session_.FileFilter, session_.DefaultExt,
                                Description(session_)};
    if (!view_.ExecuteSaveDialog(request)) return;
    // MakeBatch is taken only from an accepted dialog; after a cancel it stays false.
    makeBatch_ = request.MakeBatch;
    session_.SaveToFile(request.FileName);
}

std::string TSessionSaver::Description(const TTaskSession& session) {
    // "\r\n" is replaced first so that one line break becomes two spaces, not four.
    std::string caption = ReplaceAll(session.GetCaption(), "\r\n", "  ");
    return "Save Session (" + ReplaceAll(caption, "\n", "  ") + ")";
}

ISessionSaveView& TSessionManager::RequireView() const {
    if (!view_) throw std::logic_error("No window to ask about saving the session");
    return *view_;
}

bool TSessionManager::AskSaveChanged(TTaskSession& session) {
    return TSessionSaver(session, RequireView()).AskSave();
}

bool TSessionManager::SaveSessionAs(TTaskSession& session) {
    TSessionSaver saver(session, RequireView());
    saver.SaveAs();
    std::error_code ignored;
    // Success is judged by the file on disk, so a cancelled dialog for a session whose file
    // already exists also returns true, without the batch dialog.
    bool saved = !session.FileName.empty() && fs::exists(session.FileName, ignored);
    if (saved && saver.MakeBatch()) RequireView().ShowBatchFileDialog(creator_, session.FileName);
    return saved;
}

}  // namespace quarlen
