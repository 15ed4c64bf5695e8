// The parts the Oracle and the MongoDB logon windows share: the recent
// connections list, the status label with its colours, the connect and help
// buttons and what a use mode does to them, messages, the busy cursor, and
// the reporting of failures raised by the logon logic.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "session/logon_logic.h"

namespace quarlen {

// Runs a window's action; a failure is logged and shown, and the window goes on.
void RunReported(const std::function<void()>& action);

// A combo box that tells before its list drops down (the database list is
// read from the server at that moment).
class TDropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

// Fills a list and selects an entry (-1: none) without firing the change
// handlers: loading must not look like a choice of the user.
void FillComboBox(QComboBox& box, const std::vector<std::string>& names, int selectedIndex);
QString ToQString(const std::string& text);
QLineEdit* NewNamedEdit(QWidget* parent, const char* name, const QString& text = {});
std::string ToStdString(const QString& text);

// The dialog shell of a logon window: View is the logic's view interface,
// whose shared part (IDBLogonView) is implemented here.
class TLogonFormShell : public QDialog {
public:
    TLogonFormShell(const QString& formName, const QSize& size, QWidget* parent);

protected:
    // Adds a label + control row to the form grid.
    void AddRow(const char* labelName, const QString& caption, QWidget* control);
    void AddWideRow(QWidget* control);
    // The recent list, then the rows the window adds, then AddConnectRow.
    void AddConnectRow();
    // Choosing a recent connection and the connect button call the logic.
    void ConnectShared(std::function<void(const std::string&)> selectRecent,
                       std::function<void()> connectButton);
    // Applies a mode's layout; the three controls are looked up by name.
    void ApplyModeLayout(const TFormModeLayout& layout);

    void ShowStatus(const std::string& text, TStatusColor color);
    void ShowBusyCursor(bool busy);
    void ShowMessageBox(const std::string& text);
    void FocusNamed(const std::string& controlName);
    void CloseWindow() { accept(); }

    QGridLayout* grid_;
    QComboBox* cbbRecentDatabases_;
    QPushButton* btnConnect_;
    QPushButton* btnHelp_;
    QLabel* lblConnect_;

private:
    template <class T>
    T* Named(const char* name) const;
};

template <class View>
class TLogonForm : public TLogonFormShell, public View {
public:
    using TLogonFormShell::TLogonFormShell;

    void SetStatus(const std::string& text, TStatusColor color) override {
        ShowStatus(text, color);
    }
    void SetBusyCursor(bool busy) override { ShowBusyCursor(busy); }
    void ShowMessage(const std::string& text) override { ShowMessageBox(text); }
    void FocusControl(const std::string& controlName) override { FocusNamed(controlName); }
    void SetRecentNames(const std::vector<std::string>& names, int selectedIndex) override {
        FillComboBox(*cbbRecentDatabases_, names, selectedIndex);
    }
    void CloseForm() override { CloseWindow(); }
};

}  // namespace quarlen
