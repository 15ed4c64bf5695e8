// The logon window's logic with a recording view: input checks, the connect
// steps with their status texts, remembered connections, the use modes.
#include "oracle/db_logon_form.h"

#include <gtest/gtest.h>

#include "dbaccess/db_connection.h"
#include "oracle/db_logon.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "oracle/oracle_logon_control_names.h"
#include "platform/text_file.h"
#include "platform/user_store.h"
#include "session/logon_control_names.h"
#include "support/fake_oracle.h"
#include "support/fake_tunnel.h"
#include "support/log_catcher.h"
#include "support/recording_logon_view.h"
#include "support/scoped_config_home.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Adds the two Oracle-only hooks to the shared recording view: the alias list offered by the form,
// and whether the TCP/IP controls are shown.
class RecordingView : public test::RecordingLogonView<IOracleLogonView, TOracleLogonControls> {
public:
    Names Aliases;
    bool TcpIpShown = false;

    void SetAliases(const Names& aliases) override { Aliases = aliases; }
    void ShowProtocolControls(bool tcpIp) override { TcpIpShown = tcpIp; }
};

// Each case starts from complete OCI input and changes one thing. CheckOracleLogonControls reports
// one problem with the control to focus, or an empty message and control when nothing is missing.
TEST(LogonFormChecks, MessagesInOrderWithTheControlToFocus) {
    struct Case {
        const char* name;
        void (*change)(TOracleLogonControls&);
        const char* message;
        const char* control;
    };
    // The "no user" case uses two spaces, so blank text counts as missing. The last case clears
    // two fields and expects the username message, so the username is checked before the password.
    const Case cases[] = {
        {"complete OCI", [](TOracleLogonControls&) {}, "", ""},
        {"no user", [](TOracleLogonControls& c) { c.Username = "  "; }, "Please input Username",
         oracle_logon_controls::edtUsername},
        {"no password", [](TOracleLogonControls& c) { c.Password.clear(); },
         "Please input Password", oracle_logon_controls::edtPassword},
        {"no alias", [](TOracleLogonControls& c) { c.Alias.clear(); },
         "Please select or input Database", oracle_logon_controls::cbbAliases},
        {"TCP/IP needs no alias",
         [](TOracleLogonControls& c) {
             // Under TCP/IP the cleared alias is not asked for, while server, port and SID are
             // each required. Note that the port control's name comes from the shared
             // logon_controls names, not the Oracle ones.
             c.Protocol = kTcpIpConnect;
             c.Alias.clear();
         },
         "", ""},
        {"no server",
         [](TOracleLogonControls& c) {
             c.Protocol = kTcpIpConnect;
             c.Server.clear();
         },
         "Please input Server IP", oracle_logon_controls::edtServer},
        {"no port",
         [](TOracleLogonControls& c) {
             c.Protocol = kTcpIpConnect;
             c.Port.clear();
         },
         "Please input Port", logon_controls::edtPort},
        {"no SID",
         [](TOracleLogonControls& c) {
             c.Protocol = kTcpIpConnect;
             c.Sid.clear();
         },
         "Please input Database", oracle_logon_controls::edtDatabase},
        {"user before password",
         [](TOracleLogonControls& c) {
             c.Username.clear();
             c.Password.clear();
         },
         "Please input Username", oracle_logon_controls::edtUsername},
    };
    for (const Case& c : cases) {
        TOracleLogonControls controls;
        controls.Username = "scott";
        controls.Password = "tiger";
        controls.Alias = "ORCL";
        controls.Sid = "ORCL";
        c.change(controls);
        TInputProblem problem = CheckOracleLogonControls(controls);
        EXPECT_EQ(problem.Message, c.message) << c.name;
        EXPECT_EQ(problem.Control, c.control) << c.name;
    }
}

// Config mode captions the button "Test Connection", widens it by 16 and starts with no status
// text. Switch mode hides the connect controls, which stay visible in multi-logon mode.
TEST(LogonFormChecks, ModeLayouts) {
    TFormModeLayout config = FormModeLayout(TFormUseMode::fumConfig);
    EXPECT_EQ(config.ConnectCaption, "Test Connection");
    EXPECT_EQ(config.ConnectWidthDelta, 16);
    EXPECT_EQ(config.StatusText, "");
    TFormModeLayout single = FormModeLayout(TFormUseMode::fumSingleLogon);
    EXPECT_EQ(single.FormCaption, "Logon - Quarlen");
    EXPECT_EQ(single.ConnectCaption, "Connect");
    EXPECT_EQ(single.StatusText, "Not Connected.");
    EXPECT_FALSE(FormModeLayout(TFormUseMode::fumSwitchLogon).ConnectControlsVisible);
    EXPECT_TRUE(FormModeLayout(TFormUseMode::fumMultiLogon).ConnectControlsVisible);
    EXPECT_EQ(
        MissingControlMessage(logon_controls::btnHelp, oracle_logon_controls::OracleLogonForm),
        "Can not find 'btnHelp' in 'OracleLogonForm'");
}

// Under TCP/IP, Database fills Sid. The non-numeric port "15x" is shown as 1521, the mode "sysdba"
// is shown upper-case, and "False" leaves Unicode unchecked.
TEST(LogonFormChecks, OptionShownInTheControlsAndReadBack) {
    TOracleDBLogonOption option;
    option.Username = "scott";
    option.Password = "tiger";
    option.Protocol = kTcpIpConnect;
    option.Server = "dbhost";
    option.Port = "15x";
    option.Database = "ORCL";
    option.Mode = "sysdba";
    option.UseUnicode = "False";
    TOracleLogonControls controls;
    OracleOptionToControls(option, controls);
    EXPECT_EQ(controls.Port, "1521");
    EXPECT_EQ(controls.Sid, "ORCL");
    EXPECT_EQ(controls.ConnectAs, "SYSDBA");
    EXPECT_FALSE(controls.UseUnicode);

    // Under OCI the same Database text fills Alias instead, and an unknown mode such as "Other"
    // shows as an empty ConnectAs.
    option.Protocol = kOciConnect;
    option.Database = "SALES";
    option.Mode = "Other";
    OracleOptionToControls(option, controls);
    EXPECT_EQ(controls.Alias, "SALES");
    EXPECT_EQ(controls.ConnectAs, "");

    // Database texts that are no alias of tnsnames.ora come back as saved;
    // a password not saved keeps the one typed for the same connection only.
    struct Case {
        std::string protocol, database, shownUser, shownDatabase, savedPassword, password;
    };
    // Read as: protocol, saved database, user and database already on screen, saved password,
    // expected password. The typed password survives only when the shown user and database match
    // the option and nothing was saved. A different user (hr) or database (OTHER) clears it, and a
    // saved password replaces it.
    const Case cases[] = {
        {kOciConnect, "dbhost:1521/ORCLPDB1", "", "", "", ""},
        {kOciConnect, "dbhost:1521:ORCL", "scott", "dbhost:1521:ORCL", "", "typed"},
        {kOciConnect, "dbhost:1521:ORCL", "hr", "dbhost:1521:ORCL", "", ""},
        {kOciConnect, "dbhost:1521:ORCL", "scott", "OTHER", "", ""},
        {kOciConnect, "dbhost:1521:ORCL", "scott", "dbhost:1521:ORCL", "saved", "saved"},
        {kTcpIpConnect, "XE", "scott", "XE", "", "typed"},
    };
    for (const Case& c : cases) {
        option.Protocol = c.protocol;
        option.Database = c.database;
        option.Password = c.savedPassword;
        TOracleLogonControls shown;
        shown.Username = c.shownUser;
        (c.protocol == kTcpIpConnect ? shown.Sid : shown.Alias) = c.shownDatabase;
        shown.Password = "typed";
        OracleOptionToControls(option, shown);
        EXPECT_EQ(c.protocol == kTcpIpConnect ? shown.Sid : shown.Alias, c.database);
        EXPECT_EQ(shown.Password, c.password) << c.database << " shown " << c.shownUser;
    }

    // Reading back trims the username and SID, puts the SID into Database under TCP/IP, and writes
    // a checked Unicode box as the text "True".
    controls.Username = " hr ";
    controls.Sid = " XE ";
    controls.Protocol = kTcpIpConnect;
    controls.UseUnicode = true;
    TOracleDBLogonOption read;
    OracleControlsToOption(controls, read);
    EXPECT_EQ(read.Username, "hr");
    EXPECT_EQ(read.Database, "XE");
    EXPECT_EQ(read.Protocol, kTcpIpConnect);
    EXPECT_EQ(read.UseUnicode, "True");
}

// ScopedConfigHome keeps remembered connections from leaking between tests. The controls start as
// a complete OCI logon to the fake server's FAKEDB alias with the one valid account.
class LogonFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        oracle_.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(4));");
        oracle_.SetAccounts({{"scott", "tiger"}});
        view_.Controls.Username = "scott";
        view_.Controls.Password = "tiger";
        view_.Controls.Alias = "FAKEDB";
    }

    test::ScopedConfigHome home_;
    test::FakeOracle oracle_;
    TDBObjectFactory factory_{"Oracle"};
    RecordingView view_;
    // form_ is declared after factory_ and view_, so both exist before it takes references to
    // them.
    TOracleLogonFormLogic form_{factory_.GetLogon(), view_};
};

// In multi-logon mode a successful connect walks through three statuses, sets and restores the
// busy cursor, and leaves the form open. The option's log description is written once at debug
// level.
TEST_F(LogonFormTest, ConnectRemembersTheConnectionAndShowsTheStatus) {
    form_.SetFormUseMode(TFormUseMode::fumMultiLogon);
    test::LogCatcher log(TLogLevel::Debug);
    EXPECT_TRUE(form_.Connect());
    EXPECT_TRUE(factory_.GetLogon().IsConnected());
    EXPECT_EQ(view_.Statuses,
              (Names{"Not Connected. text", "Connecting ... text", "Connected. green"}));
    EXPECT_EQ(view_.Busy, (Names{"busy", "normal"}));
    EXPECT_EQ(view_.Closed, 0);
    EXPECT_EQ(log.Count("[debug]\tDBType: Oracle, UseSSH: 0, UseUnicode: True"), 1u);

    TOracleDBLogonOption& option =
        dynamic_cast<TOracleDBLogonOption&>(factory_.GetLogon().GetLogonOption());
    // The connection is remembered as user@alias, both as the last name and as the single recent
    // entry.
    EXPECT_EQ(option.ReadLastName(), "scott@FAKEDB");
    Names names;
    option.GetRecentNames(names);
    EXPECT_EQ(names, Names{"scott@FAKEDB"});
    // Without SavePassword the stored entry has an empty Password value.
    EXPECT_EQ(
        TUserStore::Current().ReadString("Software\\Corvane\\OracleList\\scott@FAKEDB", "Password"),
        "")
        << "the password is remembered only when asked";
}

// Stores two connections and marks the OCI one as last. TNS_ADMIN then points at a tnsnames.ora,
// from which the aliases are listed in file order with the ".WORLD" suffix dropped ("ORCL.WORLD"
// becomes "ORCL").
TEST_F(LogonFormTest, RecentConnectionsAreOfferedWithTheLastOneShown) {
    TOracleDBLogonOption saved;
    saved.Username = "hr";
    saved.Protocol = kTcpIpConnect;
    saved.Server = "h1";
    saved.Port = "1522";
    saved.Database = "XE";
    saved.SaveToRegistry("hr@h1:1522:XE");
    saved.Username = "scott";
    saved.Protocol = kOciConnect;
    saved.Database = "ORCL";
    saved.Password = "tiger";
    saved.SavePassword = true;
    saved.SaveToRegistry("scott@ORCL");
    saved.WriteLastName("scott@ORCL");

    test::ScopedEnvironment tnsAdmin("TNS_ADMIN", home_.Dir().Path().string());
    WriteTextFile(home_.Dir().Path() / "tnsnames.ora",
                  "ORCL.WORLD = (DESCRIPTION = (x))\nFAKEDB = (y)\n");
    form_.ConnectionChanged();
    EXPECT_EQ(view_.Aliases, (Names{"ORCL", "FAKEDB"}));
    // The recent list keeps both names, and index 1 selects the last-used one. Its saved password
    // is filled in because SavePassword was set when it was stored.
    EXPECT_EQ(view_.Recent, (Names{"hr@h1:1522:XE", "scott@ORCL"}));
    EXPECT_EQ(view_.RecentSelected, 1);
    EXPECT_EQ(view_.Controls.Username, "scott");
    EXPECT_EQ(view_.Controls.Password, "tiger");
    EXPECT_EQ(view_.Controls.Alias, "ORCL");
    EXPECT_FALSE(view_.TcpIpShown);

    // Choosing the TCP/IP entry switches to the TCP/IP controls and fills server, port and SID.
    // That entry stored no password, so the field is cleared instead of keeping the previous one.
    form_.SelectRecent("hr@h1:1522:XE");
    EXPECT_TRUE(view_.TcpIpShown);
    EXPECT_EQ(view_.Controls.Server, "h1");
    EXPECT_EQ(view_.Controls.Port, "1522");
    EXPECT_EQ(view_.Controls.Sid, "XE");
    EXPECT_EQ(view_.Controls.Password, "");
}

// With nothing stored, the list is empty, nothing is selected (-1), and the controls are left as
// typed.
TEST_F(LogonFormTest, NoRecentConnections) {
    form_.ConnectionChanged();
    EXPECT_TRUE(view_.Recent.empty());
    EXPECT_EQ(view_.RecentSelected, -1);
    EXPECT_EQ(view_.Controls.Username, "scott") << "the controls keep what they had";
}

// An input problem shows one message and focuses its control before any status text changes or the
// fake server sees a call.
TEST_F(LogonFormTest, IncompleteInputStopsBeforeConnecting) {
    view_.Controls.Password.clear();
    EXPECT_FALSE(form_.Connect());
    EXPECT_EQ(view_.Messages, Names{"Please input Password"});
    EXPECT_EQ(view_.Focused, Names{oracle_logon_controls::edtPassword});
    EXPECT_TRUE(view_.Statuses.empty());
    EXPECT_TRUE(oracle_.TraceLines().empty());
}

// A wrong password is said as the server says it: both protocols load the
// same client library, so no advice to try the other one, ORACLE_HOME or not.
TEST_F(LogonFormTest, FailedConnectTurnsRedAndSaysTheServersReason) {
    // ORACLE_HOME is unset for this test only. The error reaches the caller as an exception
    // carrying the server's text unchanged, yet the status still turns red and the busy cursor is
    // restored before the throw.
    test::ScopedEnvironment home("ORACLE_HOME", std::nullopt);
    view_.Controls.Password = "wrong";
    std::string message;
    try {
        form_.Connect();
    } catch (const std::exception& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "ORA-01017: invalid username/password; logon denied (while logging on)");
    EXPECT_EQ(view_.Statuses.back(), "Cannot Connect. red");
    EXPECT_EQ(view_.Busy, (Names{"busy", "normal"}));
    Names names;
    factory_.GetLogon().GetLogonOption().GetRecentNames(names);
    // The failed attempt adds no recent entry.
    EXPECT_TRUE(names.empty()) << "only a successful connect is remembered";
}

// Under TCP/IP, and under OCI with ORACLE_HOME set, the message must not gain a second line joined
// with "\r\n".
TEST_F(LogonFormTest, NoHintForTcpIpNorWithAnOracleHome) {
    view_.Controls.Password = "wrong";
    view_.Controls.Protocol = kTcpIpConnect;
    view_.Controls.Server = "dbhost";
    view_.Controls.Sid = "ORCL";
    try {
        form_.Connect();
        FAIL() << "connected";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find("\r\n"), std::string::npos) << e.what();
    }
    test::ScopedEnvironment home("ORACLE_HOME", home_.Dir().Path().string());
    view_.Controls.Protocol = kOciConnect;
    try {
        form_.Connect();
        FAIL() << "connected";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find("\r\n"), std::string::npos) << e.what();
    }
}

// Config mode reports "Successful!" and stays open. After a disconnect, RefreshStatus shows that
// mode's empty status text.
TEST_F(LogonFormTest, ModesChangeTheSuccessTextAndClosing) {
    form_.SetFormUseMode(TFormUseMode::fumConfig);
    EXPECT_TRUE(form_.Connect());
    EXPECT_EQ(view_.Statuses.back(), "Successful! green");
    EXPECT_EQ(view_.Closed, 0);

    factory_.GetLogon().Disconnect();
    form_.RefreshStatus();
    EXPECT_EQ(view_.Statuses.back(), " text");
    // Single-logon mode reports "Connected." and closes the form exactly once.
    form_.SetFormUseMode(TFormUseMode::fumSingleLogon);
    EXPECT_TRUE(form_.Connect());
    EXPECT_EQ(view_.Statuses.back(), "Connected. green");
    EXPECT_EQ(view_.Closed, 1);
}

// The saved TCP/IP entry uses SSH, and the assertion confirms that ConnectionChanged loaded it.
// Connecting then opens one tunnel to dbhost:1522 and points the connection at the tunnel's local
// end.
TEST(LogonFormTunnel, RememberedTunnelConnectionKeepsItsDatabaseName) {
    test::ScopedConfigHome home;
    test::FakeOracle oracle;
    oracle.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(4));");
    test::ScopedFakeTunnel tunnel;
    TDBObjectFactory factory("Oracle");
    RecordingView view;
    TOracleLogonFormLogic form(factory.GetLogon(), view);

    TOracleDBLogonOption saved;
    saved.Username = "scott";
    saved.Password = "tiger";
    saved.SavePassword = true;
    saved.Protocol = kTcpIpConnect;
    saved.Server = "dbhost";
    saved.Port = "1522";
    saved.Database = "ORCL";
    saved.UseSSH = true;
    saved.SaveToRegistry("scott@dbhost:1522:ORCL");
    form.ConnectionChanged();
    ASSERT_TRUE(factory.GetLogon().GetLogonOption().UseSSH);

    EXPECT_TRUE(form.Connect());
    EXPECT_EQ(tunnel.Log().Calls, Names{"connect dbhost:1522"});
    EXPECT_EQ(factory.GetConnection().Server, "127.0.0.1:4219:ORCL");
    // The remembered name keeps the saved host text, not the local tunnel address that the
    // connection ended up with.
    Names names;
    factory.GetLogon().GetLogonOption().GetRecentNames(names);
    EXPECT_EQ(names, Names{"scott@dbhost:1522:ORCL"});
    EXPECT_EQ(factory.GetLogon().GetLogonOption().ReadLastName(), "scott@dbhost:1522:ORCL");
}

// The secret is used for one successful and one failing connect with SavePassword on. No debug log
// line may contain it, and neither may the per-user store file, where it is kept enciphered.
TEST_F(LogonFormTest, PasswordNeverLogged) {
    const std::string secret = "Form-Secret-9";
    oracle_.SetAccounts({{"scott", secret}});
    view_.Controls.Password = secret;
    view_.Controls.SavePassword = true;
    test::LogCatcher log(TLogLevel::Debug);
    EXPECT_TRUE(form_.Connect());
    view_.Controls.Password = secret + "x";
    EXPECT_THROW(form_.Connect(), std::exception);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    std::string store = test::ReadFileBytes(TUserStore::Current().FileName());
    EXPECT_EQ(store.find(secret), std::string::npos) << "stored enciphered";
}

}  // namespace
}  // namespace quarlen
