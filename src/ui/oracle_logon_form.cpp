/*
 * Builds the Oracle logon window and forwards each user action to logic_, which was given the
 * window as its view and reads and sets the widgets through ReadControls, WriteControls,
 * SetAliases and ShowProtocolControls. The two protocol buttons choose between the TCP/IP rows
 * (server, port, SID) and the alias box, and the SID box and the alias box share the database row.
 * The constructor builds every widget before the logic's first ConnectionChanged call, because
 * that call may read or write them.
 */
#include "ui/oracle_logon_form.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>

#include "oracle/db_logon_option.h"
#include "oracle/oracle_logon_control_names.h"
#include "session/logon_control_names.h"

namespace quarlen {

TOracleLogonForm::TOracleLogonForm(TDBLogon& logon, QWidget* parent)
    : TLogonForm<IOracleLogonView>(oracle_logon_controls::OracleLogonForm, QSize(394, 364), parent),
      logic_(logon, *this) {
    setWindowTitle("Oracle Logon");
    BuildControls();
    // The window starts with the alias box shown and the TCP/IP rows hidden, which matches the OCI
    // button checked in BuildControls.
    ShowProtocolControls(false);
    SetFormUseMode(TFormUseMode::fumMultiLogon);
    // This call comes after BuildControls and the mode change, so the logic sees finished widgets
    // and the multi-logon layout.
    RunReported([this] { logic_.ConnectionChanged(); });
}

void TOracleLogonForm::BuildControls() {
    auto* rgProtocol = new QGroupBox(this);
    rgProtocol->setObjectName(oracle_logon_controls::rgProtocol);
    rgProtocol->setToolTip(
        "OCI Connect: a tnsnames.ora alias or an Easy Connect text (host:port/service).\n"
        "TCP/IP Connect: server, port and SID.\n"
        "Both go through the Oracle client library.");
    ociConnect_ = new QRadioButton(kOciConnect, rgProtocol);
    tcpIpConnect_ = new QRadioButton(kTcpIpConnect, rgProtocol);
    // OCI is the starting protocol. Both buttons have the group box as parent, so Qt keeps exactly
    // one of them checked.
    ociConnect_->setChecked(true);
    auto* protocolRow = new QHBoxLayout(rgProtocol);
    protocolRow->addWidget(ociConnect_);
    protocolRow->addWidget(tcpIpConnect_);
    AddRow(oracle_logon_controls::Label2, "Connect Protocol", rgProtocol);

    edtServer_ = NewNamedEdit(this, oracle_logon_controls::edtServer, "127.0.0.1");
    edtServer_->setToolTip("Server hostname or IP");
    AddRow(oracle_logon_controls::lbl3, "Server", edtServer_);
    edtPort_ = NewNamedEdit(this, logon_controls::edtPort, kDefaultOraclePort);
    // Only whole numbers from 0 to 65535 can be typed, which is the range of a TCP port.
    edtPort_->setValidator(new QIntValidator(0, 65535, edtPort_));
    AddRow(oracle_logon_controls::lbl5, "Port", edtPort_);
    // The labels are looked up by the names passed to AddRow, so this line must come after those
    // rows. ShowProtocolControls shows or hides this whole list at once.
    tcpIpRows_ = {edtServer_, findChild<QLabel*>(oracle_logon_controls::lbl3), edtPort_,
                  findChild<QLabel*>(oracle_logon_controls::lbl5)};

    // The SID box (TCP/IP) and the alias box (OCI) share one place.
    auto* database = new QWidget(this);
    // The SID box and the alias box sit side by side in one row, and ShowProtocolControls keeps
    // only one of them visible.
    auto* databaseStack = new QHBoxLayout(database);
    databaseStack->setContentsMargins(0, 0, 0, 0);
    edtDatabase_ = NewNamedEdit(database, oracle_logon_controls::edtDatabase);
    edtDatabase_->setToolTip("SID");
    cbbAliases_ = new QComboBox(database);
    cbbAliases_->setObjectName(oracle_logon_controls::cbbAliases);
    // The box is editable, so an alias that is not in the list, or an Easy Connect text, can be
    // typed in.
    cbbAliases_->setEditable(true);
    databaseStack->addWidget(edtDatabase_);
    databaseStack->addWidget(cbbAliases_);
    AddRow(oracle_logon_controls::lbl4, "Database", database);

    edtUsername_ = NewNamedEdit(this, oracle_logon_controls::edtUsername);
    AddRow(oracle_logon_controls::lbl1, "Username", edtUsername_);
    edtPassword_ = NewNamedEdit(this, oracle_logon_controls::edtPassword);
    edtPassword_->setEchoMode(QLineEdit::Password);
    AddRow(oracle_logon_controls::lbl2, "Password", edtPassword_);
    chkSavePassword_ = new QCheckBox("Save Password", this);
    chkSavePassword_->setObjectName(logon_controls::chkSavePassword);
    AddWideRow(chkSavePassword_);
    cbbConnectAs_ = new QComboBox(this);
    cbbConnectAs_->setObjectName(oracle_logon_controls::cbbConnectAs);
    cbbConnectAs_->addItems({"Normal", "SYSDBA", "SYSOPER"});
    AddRow(oracle_logon_controls::lbl6, "Connect as", cbbConnectAs_);
    chkUseUnicode_ = new QCheckBox("Use Unicode", this);
    chkUseUnicode_->setObjectName(oracle_logon_controls::chkUseUnicode);
    chkUseUnicode_->setChecked(true);
    AddWideRow(chkUseUnicode_);
    AddConnectRow();

    // Only the TCP/IP button is connected. Checking either button flips this one, so each protocol
    // change reaches the logic exactly once.
    connect(tcpIpConnect_, &QRadioButton::toggled, this,
            [this] { RunReported([this] { logic_.ProtocolChanged(ToStdString(Protocol())); }); });
    ConnectShared([this](const std::string& name) { logic_.SelectRecent(name); },
                  [this] { logic_.Connect(); });
}

void TOracleLogonForm::SetFormUseMode(TFormUseMode mode) {
    ApplyModeLayout(logic_.SetFormUseMode(mode));
}

QString TOracleLogonForm::Protocol() const {
    return tcpIpConnect_->isChecked() ? kTcpIpConnect : kOciConnect;
}

TOracleLogonControls TOracleLogonForm::ReadControls() const {
    TOracleLogonControls controls;
    controls.Protocol = ToStdString(Protocol());
    controls.Server = ToStdString(edtServer_->text());
    controls.Port = ToStdString(edtPort_->text());
    controls.Sid = ToStdString(edtDatabase_->text());
    controls.Alias = ToStdString(cbbAliases_->currentText());
    controls.Username = ToStdString(edtUsername_->text());
    controls.Password = ToStdString(edtPassword_->text());
    controls.SavePassword = chkSavePassword_->isChecked();
    // When no item is chosen (index -1, as after WriteControls was given a value the list lacks),
    // an empty text is reported.
    controls.ConnectAs =
        cbbConnectAs_->currentIndex() < 0 ? "" : ToStdString(cbbConnectAs_->currentText());
    controls.UseUnicode = chkUseUnicode_->isChecked();
    return controls;
}

// Signals from the TCP/IP button are blocked while the protocol is set, so that ProtocolChanged is
// not called again. Blocking that button alone is enough, because it is the only one with a
// connection.
void TOracleLogonForm::WriteControls(const TOracleLogonControls& controls) {
    {
        // The logic showed the protocol's controls already.
        QSignalBlocker blocker(tcpIpConnect_);
        (controls.Protocol == kTcpIpConnect ? tcpIpConnect_ : ociConnect_)->setChecked(true);
    }
    edtServer_->setText(ToQString(controls.Server));
    edtPort_->setText(ToQString(controls.Port));
    edtDatabase_->setText(ToQString(controls.Sid));
    // findText gives -1 for an alias missing from the list, which clears the selection.
    // setEditText then still shows the alias as typed text.
    cbbAliases_->setCurrentIndex(cbbAliases_->findText(ToQString(controls.Alias)));
    cbbAliases_->setEditText(ToQString(controls.Alias));
    edtUsername_->setText(ToQString(controls.Username));
    edtPassword_->setText(ToQString(controls.Password));
    chkSavePassword_->setChecked(controls.SavePassword);
    // A ConnectAs value other than Normal, SYSDBA or SYSOPER leaves no item selected, and
    // ReadControls then reads it back as empty.
    cbbConnectAs_->setCurrentIndex(cbbConnectAs_->findText(ToQString(controls.ConnectAs)));
    chkUseUnicode_->setChecked(controls.UseUnicode);
}

void TOracleLogonForm::SetAliases(const std::vector<std::string>& aliases) {
    FillComboBox(*cbbAliases_, aliases, -1);
}

// When tcpIp is true, server, port, their labels and the SID box are shown and the alias box is
// hidden. When it is false, the reverse applies.
void TOracleLogonForm::ShowProtocolControls(bool tcpIp) {
    for (QWidget* control : tcpIpRows_) control->setVisible(tcpIp);
    edtDatabase_->setVisible(tcpIp);
    cbbAliases_->setVisible(!tcpIp);
}

}  // namespace quarlen
