/*
 * Keeps a tab bar in step with the sub-windows of an MDI area. OpenChild wraps each new widget in
 * a TMDIChildFrame, adds it maximised and stores the frame's address as the tab's data;
 * SubWindowOfTab and TabOf use that address to map between tabs and windows. A tab change
 * activates its window and a window activation selects its tab, and each side blocks the tab bar's
 * signals so the two do not call each other back. When a frame's close is accepted, it calls
 * ChildClosed, which drops the tab and shows a neighbour. The tab popup remembers the tab under
 * the cursor in popupIndex_ for its Close and Rename items.
 */
#include "ui/main/mdi_pager.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <exception>

#include "ui/common_control_names.h"
#include "ui/main/main_control_names.h"

namespace quarlen {

// The frame of one child window; tells the pager once the area has let it go.
class TMDIChildFrame : public QMdiSubWindow {
public:
    explicit TMDIChildFrame(TMDIPager& pager) : pager_(&pager) {
        // The frame is deleted once closed, so its tab has to be removed while closeEvent is still
        // running.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        QMdiSubWindow::closeEvent(event);
        // Only an accepted close removes the tab; the base handler decides whether the close is
        // accepted.
        if (event->isAccepted() && pager_) pager_->ChildClosed(this);
    }

private:
    // A QPointer becomes null if the pager is destroyed first, and then closing a frame tells no
    // one.
    QPointer<TMDIPager> pager_;
};

// --- TTabRenameDlg ---------------------------------------------------------------

TTabRenameDlg::TTabRenameDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(main_controls::TabRenameDlg);
    setWindowTitle("Rename Tab Name");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Current Tab name: ", this), 0, 0);
    lblCurrentName_ = new QLabel(this);
    lblCurrentName_->setObjectName(main_controls::lblCurrentName);
    grid->addWidget(lblCurrentName_, 0, 1);
    grid->addWidget(new QLabel("New Tab name: ", this), 1, 0);
    edtNewName_ = new QLineEdit(this);
    edtNewName_->setObjectName(main_controls::edtNewName);
    edtNewName_->setMinimumWidth(240);
    grid->addWidget(edtNewName_, 1, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName(common_controls::btnOK);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName(common_controls::btnCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 2);
}

void TTabRenameDlg::Prefill(const QString& current) {
    lblCurrentName_->setText(current);
    edtNewName_->setText(current);
    // With the whole name selected, typing replaces it rather than adding to it.
    edtNewName_->selectAll();
    edtNewName_->setFocus();
}

bool TTabRenameDlg::Ask(const QString& current, QString& newName) {
    Prefill(current);
    // On Cancel or when the dialog is closed, newName is left untouched and the answer is false.
    if (exec() != QDialog::Accepted) return false;
    newName = edtNewName_->text();
    return true;
}

// --- TMDIPager -------------------------------------------------------------------

TMDIPager::TMDIPager(QMdiArea& area, QTabBar& tabs) : QObject(&area), area_(area), tabs_(tabs) {
    // The bar stays hidden until the first child opens; ChildClosed hides it again when the last
    // tab goes.
    tabs_.hide();
    tabs_.setContextMenuPolicy(Qt::CustomContextMenu);
    tabMenu_ = new QMenu(&tabs_);
    tabMenu_->setObjectName(main_controls::TabPopupMenu);
    // These items act on popupIndex_, which TabContextPopup set when the menu was requested, not
    // on whatever tab is current at click time.
    tabMenu_->addAction("Close", this, [this] { CloseRemembered(); });
    tabMenu_->addAction("Rename", this, [this] { RenameRemembered(); });
    // A single dialog is parented to the area's top-level window and reused for every rename.
    renameDlg_ = new TTabRenameDlg(area_.window());
    connect(&tabs_, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
    connect(&tabs_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        TabContextPopup(point);
        // tabAt answers -1 over the empty part of the bar, so no popup appears there.
        if (popupIndex_ >= 0) tabMenu_->popup(tabs_.mapToGlobal(point));
    });
    connect(&area_, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { SubWindowActivated(window); });
}

QString TMDIPager::FormCreateErrorText() {
    return "Form create error, please send mail to support@quarlen.example!";
}

QWidget* TMDIPager::OpenChild(const std::function<QWidget*()>& make, const QString& caption) {
    QWidget* child = nullptr;
    // Only std::exception is caught; on a failure the error box is shown, null is answered and no
    // frame or tab is created.
    try {
        child = make();
    } catch (const std::exception&) {
        QMessageBox::critical(area_.window(), "System Error", FormCreateErrorText());
        return nullptr;
    }
    child->setWindowTitle(caption);
    auto* frame = new TMDIChildFrame(*this);
    frame->setWidget(child);
    area_.addSubWindow(frame);
    // The tab bar's signals are blocked because addTab can emit currentChanged before setTabData
    // has stored the frame, and setActiveSubWindow below activates the window anyway.
    const QSignalBlocker blocker(tabs_);
    const int index = tabs_.addTab(caption);
    // The tag is compared only against windows still in the area's list, so a tag whose frame has
    // gone finds nothing.
    tabs_.setTabData(index, QVariant::fromValue(reinterpret_cast<quintptr>(frame)));
    tabs_.setCurrentIndex(index);
    tabs_.show();
    frame->showMaximized();
    // Activating the frame emits subWindowActivated, which selects the same tab again with signals
    // blocked.
    area_.setActiveSubWindow(frame);
    return child;
}

QMdiSubWindow* TMDIPager::SubWindowOfTab(int index) const {
    // An index of -1, from popupIndex_ or tabAt, or any index past the end gives null.
    if (index < 0 || index >= tabs_.count()) return nullptr;
    const auto tag = tabs_.tabData(index).value<quintptr>();
    // This is a linear scan over the area's live sub-windows.
    for (QMdiSubWindow* window : area_.subWindowList())
        if (reinterpret_cast<quintptr>(window) == tag) return window;
    return nullptr;
}

int TMDIPager::TabOf(const QMdiSubWindow* window) const {
    const auto tag = reinterpret_cast<quintptr>(window);
    for (int i = 0; i < tabs_.count(); ++i)
        if (tabs_.tabData(i).value<quintptr>() == tag) return i;
    // The answer is -1 for a window that has no tab, such as one not opened through OpenChild.
    return -1;
}

QWidget* TMDIPager::Page(int index) const {
    QMdiSubWindow* window = SubWindowOfTab(index);
    return window ? window->widget() : nullptr;
}

void TMDIPager::ChildClosed(QMdiSubWindow* window) {
    const int index = TabOf(window);
    // A window that is untabbed or already removed changes nothing.
    if (index < 0) return;
    // Signals are blocked so that removeTab does not activate a window by itself; ShowPage below
    // chooses which window comes to the front.
    const QSignalBlocker blocker(tabs_);
    tabs_.removeTab(index);
    // With tabs A, B, C, closing B (index 1) shows A at index 0, and closing A (index 0) shows C,
    // which is then at index 1.
    if (tabs_.count() == 0) {
        tabs_.hide();
        return;
    }
    // The tab before the closed one; after the first, the last.
    ShowPage(index > 0 ? index - 1 : tabs_.count() - 1);
}

void TMDIPager::TabChanged(int index) {
    // An index with no matching window is ignored.
    if (QMdiSubWindow* window = SubWindowOfTab(index)) area_.setActiveSubWindow(window);
}

void TMDIPager::SubWindowActivated(QMdiSubWindow* window) {
    const int index = TabOf(window);
    if (index < 0) return;
    // Signals are blocked so that selecting the tab does not call TabChanged and activate the same
    // window again.
    const QSignalBlocker blocker(tabs_);
    tabs_.setCurrentIndex(index);
}

void TMDIPager::ShowPage(int index) {
    {
        // The blocker is scoped to the index change, and TabChanged is then called directly; this
        // still activates the window when the index was already current and currentChanged would
        // not fire.
        const QSignalBlocker blocker(tabs_);
        tabs_.setCurrentIndex(index);
    }
    TabChanged(index);
}

void TMDIPager::TabContextPopup(const QPoint& point) {
    // When the point misses every tab, popupIndex_ stays -1, so Close and Rename do nothing. On a
    // hit, the page is shown first so the user sees which window the items will act on.
    popupIndex_ = tabs_.tabAt(point);
    if (popupIndex_ >= 0) ShowPage(popupIndex_);
}

void TMDIPager::CloseRemembered() {
    // The close goes through TMDIChildFrame::closeEvent, which removes the tab if the close is
    // accepted.
    if (QMdiSubWindow* window = SubWindowOfTab(popupIndex_)) window->close();
}

void TMDIPager::RenameRemembered() {
    QMdiSubWindow* window = SubWindowOfTab(popupIndex_);
    if (!window) return;
    QString name;
    if (!renameDlg_->Ask(tabs_.tabText(popupIndex_), name)) return;
    // A blank or whitespace-only name keeps the old one; any other name is stored untrimmed.
    if (name.trimmed().isEmpty()) return;
    tabs_.setTabText(popupIndex_, name);
    window->setWindowTitle(name);
    // The name is set on the tab, the frame and the child so that all three agree.
    if (window->widget()) window->widget()->setWindowTitle(name);
}

void TMDIPager::CloseAllPages() {
    // The loop runs last to first because each accepted close removes its tab at once, which
    // shifts the indices of the tabs after it.
    for (int i = tabs_.count() - 1; i >= 0; --i)
        if (QMdiSubWindow* window = SubWindowOfTab(i)) window->close();
}

}  // namespace quarlen
