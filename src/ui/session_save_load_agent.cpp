/*
 * Links a wizard's pages to its session for closing, saving and loading. The pages' values are
 * written into the session before any save decision is made. A loaded file goes into the session
 * first, and the pages are then filled from it.
 */
#include "ui/session_save_load_agent.h"

#include "base/log.h"
#include "session/task_session.h"
#include "ui/session_save_dlg.h"
#include "ui/ui_messages.h"
#include "ui/view_configuration.h"

namespace quarlen {

bool TConvertSessionSaveLoadAgent::CanClose() {
    try {
        // The options are written first, so that AskSaveChanged compares the session with what the
        // pages currently show.
        formMapper_.SaveSessionOptions();
        TSessionManager& manager = WindowSessionManager();
        // If the user declines to save, the wizard closes and the changes are not saved.
        if (!manager.AskSaveChanged(session_)) return true;
        if (!formMapper_.Validate()) return false;
        manager.SaveSessionAs(session_);
        return true;
    } catch (const std::exception& e) {
        // A wizard that cannot save must still close; the user learns that
        // the session was not saved.
        TLog::GetLogger().Error(std::string("Can not save session: ") + e.what());
        ShowUIMessage(e.what());
        return true;
    }
}

bool TConvertSessionSaveLoadAgent::SaveSession() {
    if (!formMapper_.Validate()) return false;
    formMapper_.SaveSessionOptions();
    return WindowSessionManager().SaveSessionAs(session_);
}

void TConvertSessionSaveLoadAgent::LoadSession(const std::string& fileName) {
    session_.LoadFromFile(fileName);
    formMapper_.LoadSessionOptions();
}

}  // namespace quarlen
