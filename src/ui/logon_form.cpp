/*
 * Builds the shell shared by the logon dialogs. It is a grid of label and control rows headed by
 * the recent-connections list, with a bottom row holding the connect button, the status label and
 * the help button. It also provides the helpers that TLogonForm forwards the logic's view calls
 * to. Widget actions go through RunReported, so a thrown exception becomes a logged message box
 * and the dialog stays open. Controls carry object names from logon_controls, which lets the logic
 * address them by name through FocusNamed and Named.
 */
#include "ui/logon_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <stdexcept>

#include "session/logon_control_names.h"
#include "ui/gui_application.h"
#include "ui/help_pages.h"

namespace quarlen {

// Only exceptions derived from std::exception are caught here; anything else propagates to the
// caller, such as the application's notify.
void RunReported(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        TGUIApplication::ReportException(QString::fromStdString(e.what()));
    }
}

// The handler runs before the list opens, so it can refill the items first. If it fails, the
// failure is reported and the popup still opens.
void TDropDownComboBox::showPopup() {
    if (OnDropDown) RunReported(OnDropDown);
    QComboBox::showPopup();
}

QString ToQString(const std::string& text) { return QString::fromStdString(text); }
std::string ToStdString(const QString& text) { return text.toStdString(); }

QLineEdit* NewNamedEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

void FillComboBox(QComboBox& box, const std::vector<std::string>& names, int selectedIndex) {
    // The blocker silences the box's signals until it leaves scope, so clearing and refilling fire
    // no change handlers.
    QSignalBlocker blocker(box);
    // The text is saved before clear() empties it. For example, with selectedIndex -1 on an
    // editable box, setCurrentIndex(-1) blanks the edit, and the saved typed text is then put
    // back.
    QString text = box.currentText();
    box.clear();
    for (const std::string& name : names) box.addItem(ToQString(name));
    box.setCurrentIndex(selectedIndex);
    // A typed text stays when nothing is chosen from the list.
    if (selectedIndex < 0 && box.isEditable()) box.setEditText(text);
}

TLogonFormShell::TLogonFormShell(const QString& formName, const QSize& size, QWidget* parent)
    : QDialog(parent) {
    setObjectName(formName);
    auto* outer = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    // Only the control column stretches, so controls widen with the dialog while labels keep their
    // width.
    grid_->setColumnStretch(1, 1);
    outer->addLayout(grid_);
    // The stretch pushes the grid to the top. AddConnectRow's layout is appended after it, which
    // places the connect row at the bottom.
    outer->addStretch(1);
    cbbRecentDatabases_ = new QComboBox(this);
    cbbRecentDatabases_->setObjectName(logon_controls::cbbRecentDatabases);
    AddRow(logon_controls::Label1, "Recent Databases", cbbRecentDatabases_);
    btnConnect_ = new QPushButton("Connect", this);
    btnConnect_->setObjectName(logon_controls::btnConnect);
    // As the default button, Connect is pressed by Enter.
    btnConnect_->setDefault(true);
    lblConnect_ = new QLabel("Not Connected", this);
    lblConnect_->setObjectName(logon_controls::lblConnect);
    btnHelp_ = new QPushButton("Help", this);
    btnHelp_->setObjectName(logon_controls::btnHelp);
    // OpenHelpPage throws when the page is found nowhere; RunReported turns that into a message.
    connect(btnHelp_, &QPushButton::clicked, this, [] { RunReported([] { OpenHelpPage(kLogonHelpPage); }); });
    resize(size);
}

void TLogonFormShell::AddRow(const char* labelName, const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(labelName);
    label->setBuddy(control);
    // rowCount gives the next free row. The recent list, added in the constructor, takes the first
    // row, and each later row goes below.
    int row = grid_->rowCount();
    grid_->addWidget(label, row, 0);
    grid_->addWidget(control, row, 1);
}

void TLogonFormShell::AddWideRow(QWidget* control) {
    // Only column 1 is used, leaving the label column empty for this row.
    grid_->addWidget(control, grid_->rowCount(), 1);
}

void TLogonFormShell::AddConnectRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(btnConnect_);
    row->addWidget(lblConnect_, 1);
    row->addWidget(btnHelp_);
    // layout() is the QVBoxLayout the constructor created, which is why the static_cast holds.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void TLogonFormShell::ConnectShared(std::function<void(const std::string&)> selectRecent,
                                    std::function<void()> connectButton) {
    connect(cbbRecentDatabases_, &QComboBox::activated, this, [this, selectRecent] {
        // The combo's text is read when the item is activated, not when the connection is made.
        RunReported([&] { selectRecent(ToStdString(cbbRecentDatabases_->currentText())); });
    });
    connect(btnConnect_, &QPushButton::clicked, this,
            [connectButton] { RunReported(connectButton); });
}

template <class T>
T* TLogonFormShell::Named(const char* name) const {
    T* control = findChild<T*>(name);
    // The error names both the control and the form. Through RunReported, a misnamed control shows
    // up as a message instead of a null pointer.
    if (!control) throw std::runtime_error(MissingControlMessage(name, objectName().toStdString()));
    return control;
}

void TLogonFormShell::ApplyModeLayout(const TFormModeLayout& layout) {
    auto* status = Named<QLabel>(logon_controls::lblConnect);
    auto* connectButton = Named<QPushButton>(logon_controls::btnConnect);
    auto* help = Named<QPushButton>(logon_controls::btnHelp);
    connectButton->setText(ToQString(layout.ConnectCaption));
    connectButton->setMinimumWidth(0);
    // The minimum width is the caption's natural width plus the mode's delta. For example, a size
    // hint of 80 and a delta of 20 give 100.
    connectButton->setMinimumWidth(connectButton->sizeHint().width() + layout.ConnectWidthDelta);
    // An empty caption keeps the current window title.
    if (!layout.FormCaption.empty()) setWindowTitle(ToQString(layout.FormCaption));
    for (QWidget* control : {static_cast<QWidget*>(status), static_cast<QWidget*>(connectButton),
                             static_cast<QWidget*>(help)})
        control->setVisible(layout.ConnectControlsVisible);
}

void TLogonFormShell::ShowStatus(const std::string& text, TStatusColor color) {
    lblConnect_->setText(ToQString(text));
    switch (color) {
        case TStatusColor::WindowText:
            // An empty style sheet returns the label to the default window text colour.
            lblConnect_->setStyleSheet({});
            break;
        case TStatusColor::Green:
            lblConnect_->setStyleSheet("color: green");
            break;
        case TStatusColor::Red:
            lblConnect_->setStyleSheet("color: red");
            break;
    }
}

void TLogonFormShell::ShowBusyCursor(bool busy) {
    // Qt stacks override cursors, so each ShowBusyCursor(true) needs exactly one matching false.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TLogonFormShell::ShowMessageBox(const std::string& text) {
    QMessageBox::information(this, windowTitle(), ToQString(text));
}

void TLogonFormShell::FocusNamed(const std::string& controlName) {
    // Unlike Named, an unknown name is ignored silently.
    if (auto* control = findChild<QWidget*>(ToQString(controlName))) control->setFocus();
}

}  // namespace quarlen
