// Saving sessions: the rules that turn what the user typed into the save
// dialog into a session file, the saver that asks and saves one session, and
// the application's session manager that also opens the batch-file dialog
// for a session saved with "Save && Make Batch File". The questions and
// dialogs are the user interface's: they reach the saver through
// ISessionSaveView.
#pragma once

#include <memory>
#include <string>

namespace quarlen {

class TTaskSession;
class TLogonBatchFileCreator;

struct TSessionFileCheck {
    bool Accepted = false;
    std::string FileName;  // the name the edit shows afterwards
    std::string Error;     // the message when refused
};

// The save dialog's check of its file name: a bare name goes, with its blanks
// as underscores, into the "Quarlen" folder of the documents folder; a name
// without extension gets "." + defaultExt; a missing file is created with one
// empty line so that the name is known to be writable.
TSessionFileCheck CheckSessionFileName(const std::string& text, const std::string& defaultExt);

// What the save dialog shows and what it answers.
struct TSessionSaveRequest {
    std::string FileName;
    std::string FileFilter;  // "Table To Collection Session(*.uld)|*.uld"
    std::string DefaultExt;  // "uld"
    std::string Description;
    bool MakeBatch = false;
};

class ISessionSaveView {
public:
    virtual ~ISessionSaveView() = default;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
    // The save dialog, modal; true when accepted, with FileName and MakeBatch set.
    virtual bool ExecuteSaveDialog(TSessionSaveRequest& request) = 0;
    // The batch-file dialog for a saved session file.
    virtual void ShowBatchFileDialog(TLogonBatchFileCreator& creator,
                                     const std::string& sessionFile) = 0;
};

// Lives for one question or one save.
class TSessionSaver {
public:
    TSessionSaver(TTaskSession& session, ISessionSaveView& view) : session_(session), view_(view) {}

    // True when the session is not blank, has changed and the user wants it saved.
    bool AskSave();
    // The save dialog, then the session saved to the chosen file when accepted.
    void SaveAs();
    bool MakeBatch() const { return makeBatch_; }

    // "Save Session (" + the caption on one line + ")".
    static std::string Description(const TTaskSession& session);

private:
    TTaskSession& session_;
    ISessionSaveView& view_;
    bool makeBatch_ = false;
};

// One per application: it holds the batch-file creator for the sessions it saves.
class TSessionManager {
public:
    explicit TSessionManager(TLogonBatchFileCreator& creator) : creator_(creator) {}

    // The windows install their questions and dialogs here; not owned.
    void SetView(ISessionSaveView* view) { view_ = view; }
    ISessionSaveView* View() const { return view_; }
    TLogonBatchFileCreator& BatchFileCreator() const { return creator_; }

    bool AskSaveChanged(TTaskSession& session);
    // True when the session's file exists afterwards; with the batch button
    // used, the batch-file dialog follows for that file.
    bool SaveSessionAs(TTaskSession& session);

private:
    ISessionSaveView& RequireView() const;

    TLogonBatchFileCreator& creator_;
    ISessionSaveView* view_ = nullptr;
};

}  // namespace quarlen
