// The Oracle logon window over the toolkit-neutral logon logic: protocol,
// server, port, SID or alias, user, password, "Connect as" and Unicode, the
// recent connections and the connect button with its status.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "oracle/db_logon_form.h"
#include "ui/logon_form.h"

namespace quarlen {

class TDBLogon;

class TOracleLogonForm : public TLogonForm<IOracleLogonView> {
public:
    // Given the logon, the window fills its alias and recent lists.
    explicit TOracleLogonForm(TDBLogon& logon, QWidget* parent = nullptr);

    void SetFormUseMode(TFormUseMode mode);
    TOracleLogonFormLogic& Logic() { return logic_; }
    void RefreshStatus() { logic_.RefreshStatus(); }

    TOracleLogonControls ReadControls() const override;
    void WriteControls(const TOracleLogonControls& controls) override;
    void SetAliases(const std::vector<std::string>& aliases) override;
    void ShowProtocolControls(bool tcpIp) override;

private:
    void BuildControls();
    QString Protocol() const;

    QRadioButton* ociConnect_;
    QRadioButton* tcpIpConnect_;
    QLineEdit* edtServer_;
    QLineEdit* edtPort_;
    QLineEdit* edtDatabase_;
    QComboBox* cbbAliases_;
    QLineEdit* edtUsername_;
    QLineEdit* edtPassword_;
    QCheckBox* chkSavePassword_;
    QComboBox* cbbConnectAs_;
    QCheckBox* chkUseUnicode_;
    QList<QWidget*> tcpIpRows_;
    TOracleLogonFormLogic logic_;
};

}  // namespace quarlen
