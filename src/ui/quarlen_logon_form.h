// The combined logon dialog: the Oracle logon form in the first tab and the
// MongoDB logon form in the second, each embedded in the multi-logon mode.
// "Ok" closes it only when both connections are open.
#pragma once

#include <QDialog>
#include <QTabWidget>

namespace quarlen {

class TDBLogon;
class TMongoLogon;
class TOracleLogonForm;
class TMongoLogonForm;

class TRARiRezezLogonForm : public QDialog {
public:
    TRARiRezezLogonForm(TDBLogon& source, TMongoLogon& dest, QWidget* parent = nullptr);

    // Shows the dialog modally; true when both connections are open afterwards.
    bool ShowLogon();
    TOracleLogonForm& SourceForm() const { return *sourceForm_; }
    TMongoLogonForm& DestForm() const { return *destForm_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Ok();

    TDBLogon& source_;
    TMongoLogon& dest_;
    QTabWidget* tabs_;
    TOracleLogonForm* sourceForm_;
    TMongoLogonForm* destForm_;
};

}  // namespace quarlen
