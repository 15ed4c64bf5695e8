/*
 * Builds the MongoDB logon window's controls and hands every decision to its TMongoLogonFormLogic.
 * The logic reads and writes the controls through ReadControls and WriteControls, and fills the
 * database list through SetDatabaseNames. The constructor first builds the controls, then sets
 * multi-logon mode, and only then lets the logic react to the current connection, so the logic
 * finds the controls already in place.
 */
#include "ui/mongo_logon_form.h"

#include <QIntValidator>

#include "dest/mongo_logon_control_names.h"
#include "session/logon_control_names.h"

namespace quarlen {

TMongoLogonForm::TMongoLogonForm(TMongoLogon& logon, QWidget* parent)
    : TLogonForm<IMongoLogonView>(mongo_logon_controls::MongoLogonForm, QSize(394, 328), parent),
      logic_(logon, *this) {
    setWindowTitle("MongoDB Logon");
    BuildControls();
    SetFormUseMode(TFormUseMode::fumMultiLogon);
    RunReported([this] { logic_.ConnectionChanged(); });
}

void TMongoLogonForm::BuildControls() {
    edServer_ = NewNamedEdit(this, mongo_logon_controls::edServer, "localhost");
    AddRow(mongo_logon_controls::lbServer, "Server", edServer_);
    edtPort_ = NewNamedEdit(this, logon_controls::edtPort, "27017");
    // Only integers from 0 to 65535 can be entered. The validator is parented to the edit, so it
    // is deleted along with it.
    edtPort_->setValidator(new QIntValidator(0, 65535, edtPort_));
    AddRow(mongo_logon_controls::lblPort, "Port", edtPort_);
    edUsername_ = NewNamedEdit(this, mongo_logon_controls::edUsername);
    AddRow(mongo_logon_controls::lbUsername, "Username", edUsername_);
    edPassword_ = NewNamedEdit(this, mongo_logon_controls::edPassword);
    edPassword_->setEchoMode(QLineEdit::Password);
    AddRow(mongo_logon_controls::lbPassword, "Password", edPassword_);
    chkSavePassword_ = new QCheckBox("Save Password", this);
    chkSavePassword_->setObjectName(logon_controls::chkSavePassword);
    AddWideRow(chkSavePassword_);
    cbbDatabase_ = new TDropDownComboBox(this);
    cbbDatabase_->setObjectName(mongo_logon_controls::cbbDatabase);
    cbbDatabase_->setEditable(true);
    // Together with "localhost" and "27017", these are the values shown before anything is loaded;
    // WriteControls overwrites all of them.
    cbbDatabase_->setEditText("test");
    AddRow(mongo_logon_controls::lbDatabase, "Database", cbbDatabase_);
    chkTls_ = new QCheckBox("TLS", this);
    chkTls_->setObjectName(mongo_logon_controls::chkTls);
    chkTls_->setToolTip("Encrypt the connection to the server above with TLS");
    AddWideRow(chkTls_);
    edConnectionString_ = NewNamedEdit(this, mongo_logon_controls::edConnectionString);
    edConnectionString_->setPlaceholderText("mongodb://host:port/database?options");
    edConnectionString_->setToolTip(
        "A mongodb:// or mongodb+srv:// connection string, used instead of Server, Port and "
        "Database; its password moves to the Password box");
    AddRow(mongo_logon_controls::lbConnectionString, "Connection String", edConnectionString_);
    AddConnectRow();

    // The databases are listed lazily, each time the combo drops down, rather than while the
    // window is built.
    cbbDatabase_->OnDropDown = [this] { logic_.ListDatabases(); };
    // The callback that takes a name goes to SelectRecent, and the one without arguments goes to
    // Connect.
    ConnectShared([this](const std::string& name) { logic_.SelectRecent(name); },
                  [this] { logic_.Connect(); });
}

void TMongoLogonForm::SetFormUseMode(TFormUseMode mode) {
    // The logic keeps the mode and decides the layout for it; the window only applies that layout.
    ApplyModeLayout(logic_.SetFormUseMode(mode));
}

TMongoLogonControls TMongoLogonForm::ReadControls() const {
    TMongoLogonControls controls;
    controls.Server = ToStdString(edServer_->text());
    // toInt gives 0 for empty or non-numeric text, so an empty port box reads as port 0.
    controls.Port = edtPort_->text().toInt();
    controls.Username = ToStdString(edUsername_->text());
    controls.Password = ToStdString(edPassword_->text());
    controls.SavePassword = chkSavePassword_->isChecked();
    // The combo is editable, so currentText is whatever was typed, even a database name that is
    // not in the list.
    controls.Database = ToStdString(cbbDatabase_->currentText());
    controls.Tls = chkTls_->isChecked();
    controls.ConnectionString = ToStdString(edConnectionString_->text());
    return controls;
}

void TMongoLogonForm::WriteControls(const TMongoLogonControls& controls) {
    edServer_->setText(ToQString(controls.Server));
    edtPort_->setText(QString::number(controls.Port));
    edUsername_->setText(ToQString(controls.Username));
    edPassword_->setText(ToQString(controls.Password));
    chkSavePassword_->setChecked(controls.SavePassword);
    cbbDatabase_->setEditText(ToQString(controls.Database));
    chkTls_->setChecked(controls.Tls);
    edConnectionString_->setText(ToQString(controls.ConnectionString));
}

void TMongoLogonForm::SetDatabaseNames(const std::vector<std::string>& names, int selectedIndex) {
    FillComboBox(*cbbDatabase_, names, selectedIndex);
}

}  // namespace quarlen
