// The wizards that lead the user through one conversion session: they
// create the page windows in page order, bind the session's UI package to
// them, move between them after the pages' checks, and run the session from
// the run page. One wizard class per shape of session.
#pragma once

#include <QEventLoop>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "ui/convert_ui_package.h"
#include "ui/view_configuration.h"
#include "ui/wizard/convert_dlg.h"
#include "ui/wizard/maps/embeds_controller.h"
#include "ui/wizard/summary_dlg.h"

namespace quarlen {

class TConvertWizard {
public:
    // The type options are not owned and must outlive the wizard.
    explicit TConvertWizard(const TConvertTypeOptions& typeOptions);
    virtual ~TConvertWizard();
    TConvertWizard(const TConvertWizard&) = delete;
    TConvertWizard& operator=(const TConvertWizard&) = delete;

    // Shows the first page and returns when the wizard's windows are closed.
    void Run();
    // Loads the session file into the session and every page, then starts
    // on the summary page; returns when the wizard's windows are closed.
    void OpenSession(const std::string& fileName);
    // Run, with the table chosen on the first page: the table of a one-table
    // session, the only ticked table of a set.
    void RunOnTable(const std::string& schema, const std::string& table);
    // Shows the first page without waiting, for a caller with its own event loop.
    void Start();
    // Chooses the table on the first page (and its schema when the list has it).
    void Preselect(const std::string& schema, const std::string& table);
    // The embeds the session starts with for the source the first page chose.
    void PreselectEmbeds(std::vector<TEmbedSpec> embeds);

    // The summary page's "Preview": the pages saved into the session, then
    // the documents of the first rows of each item and the rows that would
    // fail. Nothing is written.
    std::string PreviewText();

    TConvertSession& Session() const { return *session_; }
    TConvertSessionViewConfiguration& ViewConfiguration() const { return *viewConfiguration_; }
    TConvertUIPackage& UIPackage() const { return *uiPackage_; }
    // All page windows, in page order.
    std::vector<TWizardDlg*> Windows() const;
    TWizardDlg& DestWindow() const { return *destWindow_; }
    TSummaryDlg& SummaryWindow() const { return *summaryWindow_; }
    TConvertDlg& ConvertWindow() const { return *convertWindow_; }

protected:
    // Called in this order by Build, once, after the descendant exists.
    virtual void CreateSourcePages() = 0;
    virtual void CreateMapPages() {}
    virtual void FillSteps() = 0;
    virtual void BindUIPackages() = 0;
    virtual void AfterSessionCreated() {}
    virtual void AfterUIPackageCreated() {}
    // Gives the windows that make embeds the session's embeds, once the
    // view configuration exists; the default hides the target page's list.
    virtual void BindEmbeds();
    virtual void DestNext(TWizardDlg& sender);
    virtual void ShowLoadedSession();

    // Builds the windows, the UI package, the session and the view
    // configuration; every descendant's constructor calls it.
    void Build();

    // The page window of the kind, appended to the window list.
    TWizardDlg* AddWindow(const std::string& itemType, const std::string& dlgType);
    TWizardDlg* AddPage(std::unique_ptr<TWizardDlg> window);
    // The embed list of the target page; null when the page has none.
    TEmbedListEditor* DestEmbedEditor() const;
    // The source part on its window; the target area and its field map on the
    // target page, the run options on the summary page, the run on the run page.
    void BindCollectionPages(TWizardDlg& sourceWindow);
    void AddStep(const std::string& name, const std::string& comment);
    // Shows the page, brings it to the front and hides the one the user left.
    void MoveTo(TWizardDlg& from, TWizardDlg& to);
    // The target page's checks, then its field map announced.
    bool CheckDestPage();
    // The summary text, then the summary page.
    void ShowSummaryPage(TWizardDlg& from);

    const TConvertTypeOptions& TypeOptions() const { return typeOptions_; }

private:
    void SetWindowEvents();
    void ShowSteps();
    void GoBack(TWizardDlg& window);
    void CloseAll(TWizardDlg& window);
    void SummaryNext(TWizardDlg& sender);
    void RunSession();
    void FinishRun();
    void WaitUntilClosed();

    const TConvertTypeOptions& typeOptions_;
    std::vector<std::unique_ptr<TWizardDlg>> windows_;
    TWizardDlg* destWindow_ = nullptr;
    TSummaryDlg* summaryWindow_ = nullptr;
    TConvertDlg* convertWindow_ = nullptr;
    std::unique_ptr<TConvertUIPackage> uiPackage_;
    std::unique_ptr<TConvertSession> session_;
    std::unique_ptr<TConvertSessionViewConfiguration> viewConfiguration_;
    std::vector<std::pair<std::string, std::string>> steps_;
    bool closing_ = false;
    QEventLoop* loop_ = nullptr;
};

// One table or one query into one collection.
class T1To1Wizard : public TConvertWizard {
public:
    explicit T1To1Wizard(const TConvertTypeOptions& typeOptions);
    TWizardDlg& SourceWindow() const { return *sourceWindow_; }

    // Null until the view configuration exists.
    TItemEmbedsController* EmbedsController() const { return embeds_.get(); }

protected:
    void CreateSourcePages() override;
    void FillSteps() override;
    void BindUIPackages() override;
    // The target page's embed list works on the session's embeds of the one item.
    void BindEmbeds() override;

private:
    void SourceNext(TWizardDlg& sender);

    TWizardDlg* sourceWindow_ = nullptr;
    std::unique_ptr<TItemEmbedsController> embeds_;
};

// Many similar tables into one collection.
class TNTo1Wizard : public TConvertWizard {
public:
    explicit TNTo1Wizard(const TConvertTypeOptions& typeOptions);
    TWizardDlg& SourceSetWindow() const { return *sourceSetWindow_; }

protected:
    // Without Build: for the descendant that adds pages.
    TNTo1Wizard(const TConvertTypeOptions& typeOptions, bool build);
    void CreateSourcePages() override;
    void FillSteps() override;
    void BindUIPackages() override;

private:
    void SourceSetNext(TWizardDlg& sender);

    TWizardDlg* sourceSetWindow_ = nullptr;
};

// Many tables, each into its own collection.
class TNToNWizard : public TNTo1Wizard {
public:
    explicit TNToNWizard(const TConvertTypeOptions& typeOptions);
    TWizardDlg& ItemMapWindow() const { return *itemMapWindow_; }

protected:
    void CreateMapPages() override;
    void FillSteps() override;
    void BindUIPackages() override;
    void AfterUIPackageCreated() override;
    // Each table's "Map Fields" dialog works on the session's embeds.
    void BindEmbeds() override;
    void DestNext(TWizardDlg& sender) override;

private:
    void ItemMapNext(TWizardDlg& sender);

    TWizardDlg* itemMapWindow_ = nullptr;
};

// The wizard of the session kind (its convert type).
std::unique_ptr<TConvertWizard> NewConvertWizard(const TConvertTypeOptions& typeOptions);

}  // namespace quarlen
