// The window of one wizard page: the list of steps on the left, the page's
// own controls in the middle, "Back", "Next" and "Cancel" at the bottom. The
// wizard moves between page windows by hiding and showing them, so a page
// keeps what the user entered while the user goes back and forth.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/object.h"

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace quarlen {

class TWizardDlg : public QDialog, public TObject {
public:
    // One step of the step list: its caption and its comment line.
    using TStep = std::pair<std::string, std::string>;
    using TNotifyEvent = std::function<void(TWizardDlg& sender)>;

    // name is the window's component name ("OpenTableDlg"), which binding
    // failures report. A page without "Back" (the first page of a set
    // wizard) is built without the button.
    explicit TWizardDlg(const char* name, bool hasBack = true, QWidget* parent = nullptr);

    // Replaces the step list; the step at index current is shown in bold.
    void SetSteps(const std::vector<TStep>& steps);
    void SelectStep(int index);
    int SelectedStep() const;

    using TCanCloseEvent = std::function<void(TWizardDlg& sender, bool& canClose)>;

    TNotifyEvent OnNext, OnBack, OnClose;
    // Asked by every way of closing the window ("Close", "Cancel", the close
    // box, Escape); the window closes only when it answers true.
    TCanCloseEvent OnCanClose;

    QPushButton* BackButton() const { return btnBack_; }
    QPushButton* NextButton() const { return btnNext_; }
    QPushButton* CancelButton() const { return btnCancel_; }

    // "Cancel", the close box and Escape all close the window when OnCanClose
    // allows it; every way of closing raises OnClose once.
    void reject() override;

    // The area of the page's own controls, a grid the pages fill.
    QGridLayout* PageLayout() const { return pageLayout_; }
    // The row of buttons, for the run window's own buttons.
    QHBoxLayout* ButtonRow() const { return buttonRow_; }

    // Controls of this window named as the page packages look them up.
    QLabel* NewLabel(const char* name, const QString& caption);
    QPushButton* NewButton(const char* name, const QString& caption);
    QTableWidget* NewGrid(const char* name, const QStringList& headers);
    // "Select All" and "Select None" side by side, for the pages with a check-box grid.
    QHBoxLayout* NewSelectButtons();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QListWidget* lstSteps_;
    QGridLayout* pageLayout_;
    QHBoxLayout* buttonRow_;
    QPushButton* btnBack_ = nullptr;
    QPushButton* btnNext_;
    QPushButton* btnCancel_;
};

}  // namespace quarlen
