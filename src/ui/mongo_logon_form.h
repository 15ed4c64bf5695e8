// The MongoDB logon window over the toolkit-neutral logon logic: server,
// port, user, password and database (listed from the server when its list
// drops down) with TLS when checked, or a connection string, the recent connections and the connect
// button with its status.
#pragma once

#include <QCheckBox>
#include <QLineEdit>

#include "dest/mongo_logon_logic.h"
#include "ui/logon_form.h"

namespace quarlen {

class TMongoLogon;

class TMongoLogonForm : public TLogonForm<IMongoLogonView> {
public:
    // Given the logon, the window fills its recent list.
    explicit TMongoLogonForm(TMongoLogon& logon, QWidget* parent = nullptr);

    void SetFormUseMode(TFormUseMode mode);
    TMongoLogonFormLogic& Logic() { return logic_; }
    void RefreshStatus() { logic_.RefreshStatus(); }

    TMongoLogonControls ReadControls() const override;
    void WriteControls(const TMongoLogonControls& controls) override;
    void SetDatabaseNames(const std::vector<std::string>& names, int selectedIndex) override;

private:
    void BuildControls();

    QLineEdit* edServer_;
    QLineEdit* edtPort_;
    QLineEdit* edUsername_;
    QLineEdit* edPassword_;
    QCheckBox* chkSavePassword_;
    TDropDownComboBox* cbbDatabase_;
    QCheckBox* chkTls_;
    QLineEdit* edConnectionString_;
    TMongoLogonFormLogic logic_;
};

}  // namespace quarlen
