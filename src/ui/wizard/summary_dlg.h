// The summary page: what the session converts, beside it the tree of the
// related tables embedded into each item, with the rows-select and misc
// controls of the run options.
#pragma once

#include <string>

#include "ui/wizard/wizard_dlg.h"

class QDialog;

namespace quarlen {

class TConvertSession;

class TSummaryDlg : public TWizardDlg {
public:
    // memSummary := the session's default caption ("From : ...", "To : ..."),
    // then the load type and, for each item, where it goes and its fields
    // (a renamed column as "column -> field"); tvEmbedSummary the embeds of
    // each item, nested as they nest (shown only when there are any).
    virtual void ShowSummary(TConvertSession& session);
    // "Preview" (left of the other buttons) raises OnPreview.
    TNotifyEvent OnPreview;
    // The viewer of a preview's text, read-only ("PreviewDialog",
    // "memPreview"), not yet shown; the page owns it.
    QDialog* NewPreviewViewer(const std::string& text);
    // NewPreviewViewer shown modally, freed when closed.
    void ShowPreviewText(const std::string& text);

protected:
    explicit TSummaryDlg(const char* name);
};

class TSimpleSummaryDlg : public TSummaryDlg {
public:
    TSimpleSummaryDlg() : TSummaryDlg("SimpleSummaryDlg") {}
    std::string ClassName() const override { return "TSimpleSummaryDlg"; }
};

}  // namespace quarlen
