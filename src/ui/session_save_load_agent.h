// What the run page of a wizard asks about its session: whether the wizard
// may close (offering to save a changed session first), saving on
// "Save Session", and loading a saved session into the session and its pages.
#pragma once

#include <string>

namespace quarlen {

class TTaskSession;
class TConvertSessionFormMapper;

class TConvertSessionSaveLoadAgent {
public:
    // Neither is owned; both live with the wizard.
    TConvertSessionSaveLoadAgent(TTaskSession& session, TConvertSessionFormMapper& formMapper)
        : session_(session), formMapper_(formMapper) {}

    // True when the wizard may close. A changed session is offered for saving;
    // pages that do not validate keep the wizard open. A failure is shown and
    // does not keep the wizard open.
    bool CanClose();
    // Pages validated, written into the session, then the save dialog; true
    // when the session's file exists afterwards.
    bool SaveSession();
    void LoadSession(const std::string& fileName);

private:
    TTaskSession& session_;
    TConvertSessionFormMapper& formMapper_;
};

}  // namespace quarlen
