// The start dialog ("Start a task - Quarlen"): start one of the four wizards,
// or open a saved session of one of the four kinds, through the file dialog
// or straight from the kind's recent sessions.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

namespace quarlen {

// The kind's recent session files, newest first.
std::vector<std::string> RecentSessions(const std::string& kind);

struct TStartTaskActions {  // kinds as in session/convert_type_options.h: "TableToMongoCollection",
                            // "QueryToMongoCollection", "TableSetToMongoCollectionSet",
                            // "TableSetToMongoCollection"
    std::function<void(const std::string& kind)> StartWizard;
    std::function<void(const std::string& kind)> OpenSessionWithDialog;
    std::function<void(const std::string& kind, const std::string& file)> OpenSessionFile;
};

class TStartTaskDlg : public QDialog {
public:
    explicit TStartTaskDlg(QWidget* parent = nullptr);
    // What the user chose, to run after the dialog has closed; empty after "Close".
    const std::function<void(const TStartTaskActions&)>& Chosen() const { return chosen_; }

private:
    void AddWizardLinks(QWidget* group);
    void AddSessionLinks(QWidget* group);
    void Choose(std::function<void(const TStartTaskActions&)> action);

    std::function<void(const TStartTaskActions&)> chosen_;
};

// Shows "Start a task - Quarlen" modally; the chosen action runs after it closes.
void ShowStartTaskDialog(const TStartTaskActions& actions, QWidget* parent);

}  // namespace quarlen
