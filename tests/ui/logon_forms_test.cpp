// The logon windows driven as a user would: typing into the fields,
// pressing the buttons, reading the messages and the status, against the
// test OCI library and a MongoDB test peer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "app/application.h"
#include "dest/mongo_logon.h"
#include "dest/mongo_logon_control_names.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "oracle/oracle_logon_control_names.h"
#include "platform/text_file.h"
#include "screenshot_windows.h"
#include "session/logon_control_names.h"
#include "support/fake_oracle.h"
#include "support/mongo_peers.h"
#include "support/scoped_config_home.h"
#include "support/session_fakes.h"
#include "ui/gui_application.h"
#include "ui/mongo_logon_form.h"
#include "ui/oracle_logon_form.h"
#include "ui/quarlen_logon_form.h"
#include "window_helpers.h"

namespace quarlen {
namespace {

using test::Control;
using test::MessageBoxAnswerer;
using test::MongoPeer;
using Names = std::vector<std::string>;

// Clears the edit before typing, so the text replaces any preset value such as the MongoDB form's
// default "localhost". It then sends real key presses, so the form's reactions to typing run;
// setText would not trigger them.
void TypeInto(const QWidget& window, const char* name, const QString& text) {
    auto* edit = Control<QLineEdit>(window, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Works for any button kind found by object name (push button, check box or radio button), because
// Control is asked for a QAbstractButton. The click goes through the mouse, as a user's would.
void Click(const QWidget& window, const char* name) {
    QTest::mouseClick(Control<QAbstractButton>(window, name), Qt::LeftButton);
}

// Reads the connection label. The tests below expect "Not Connected.", "Connected.", "Cannot
// Connect.", "Successful!" or an empty text, depending on the outcome and the use mode.
std::string Status(const QWidget& window) {
    return Control<QLabel>(window, logon_controls::lblConnect)->text().toStdString();
}

// Each test gets its own configuration home, a fake Oracle with SCOTT.EMP and one account, and an
// object factory for "Oracle". The forms under test drive that factory's logon.
class OracleLogonWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The table goes into schema SCOTT before the account list is set. Only scott/tiger is
        // accepted afterwards, so any other password makes the connect fail.
        oracle_.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(4));");
        oracle_.SetAccounts({{"scott", "tiger"}});
    }
    // Fills the whole alias logon. The tests vary only the password: "tiger" connects and "wrong"
    // fails with ORA-01017.
    void TypeLogon(const QWidget& window, const QString& password) {
        TypeInto(window, oracle_logon_controls::edtUsername, "scott");
        TypeInto(window, oracle_logon_controls::edtPassword, password);
        // Key clicks on the combo go into its editable line, so FAKEDB is typed even when it is
        // not one of the listed aliases.
        QTest::keyClicks(Control<QComboBox>(window, oracle_logon_controls::cbbAliases), "FAKEDB");
    }

    // Declared first, so it is built before the fake library and the factory and destroyed after
    // them. Whatever they store lands in, and is read from, this scoped home.
    test::ScopedConfigHome home_;
    test::FakeOracle oracle_;
    TDBObjectFactory factory_{"Oracle"};
};

// TNS_ADMIN points at the scoped home, so the alias list comes from the tnsnames.ora written next.
// That file names two aliases, which is why the second form counts 2.
TEST_F(OracleLogonWindow, TypedLogonConnectsAndIsOfferedNextTime) {
    test::ScopedEnvironment tnsAdmin("TNS_ADMIN", home_.Dir().Path().string());
    WriteTextFile(home_.Dir().Path() / "tnsnames.ora", "ORCL = (a)\nFAKEDB = (b)\n");
    {
        // The first form lives only inside this block. The second form can therefore learn the
        // last logon only from what was stored, not from a window still open.
        TOracleLogonForm form(factory_.GetLogon());
        form.show();
        EXPECT_EQ(Status(form), "Not Connected.");
        TypeLogon(form, "tiger");
        Click(form, logon_controls::btnConnect);
        EXPECT_TRUE(factory_.GetLogon().IsConnected());
        EXPECT_EQ(Status(form), "Connected.");
    }
    // The logon is closed before the second form opens, so that form starts from the remembered
    // entry and not from a live connection.
    factory_.GetLogon().Disconnect();
    TOracleLogonForm again(factory_.GetLogon());
    auto* recent = Control<QComboBox>(again, logon_controls::cbbRecentDatabases);
    // Exactly one recent entry, written as user@alias: "scott" and "FAKEDB" give "scott@FAKEDB".
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->currentText(), "scott@FAKEDB");
    EXPECT_EQ(Control<QLineEdit>(again, oracle_logon_controls::edtUsername)->text(), "scott");
    auto* aliases = Control<QComboBox>(again, oracle_logon_controls::cbbAliases);
    EXPECT_EQ(aliases->count(), 2);
    EXPECT_EQ(aliases->currentText(), "FAKEDB");
    EXPECT_EQ(Control<QLineEdit>(again, oracle_logon_controls::edtPassword)->text(), "")
        << "not saved";
}

// Each case fills every field and then empties one. The click must show exactly that field's
// message, put focus on the emptied field, and leave the logon closed.
TEST_F(OracleLogonWindow, EachMissingInputIsAskedForWithItsControlFocused) {
    struct Case {
        const char* clear;
        const char* message;
    };
    const Case cases[] = {{oracle_logon_controls::edtUsername, "Please input Username"},
                          {oracle_logon_controls::edtPassword, "Please input Password"}};
    for (const Case& c : cases) {
        TOracleLogonForm form(factory_.GetLogon());
        form.show();
        // Makes the form the active window, so the focus the form moves to the empty field
        // actually shows in focusWidget.
        QApplication::setActiveWindow(&form);
        TypeLogon(form, "tiger");
        Control<QLineEdit>(form, c.clear)->clear();
        // Collects the text of every message box shown while it lives, so it has to exist before
        // the click that raises the box.
        MessageBoxAnswerer boxes;
        Click(form, logon_controls::btnConnect);
        EXPECT_EQ(boxes.Texts, Names{c.message});
        EXPECT_EQ(form.focusWidget(), Control<QWidget>(form, c.clear)) << c.clear;
        EXPECT_FALSE(factory_.GetLogon().IsConnected());
        EXPECT_EQ(Status(form), "Not Connected.");
    }
}

// The alias protocol is the default: the server edit is hidden and the alias combo shown. Choosing
// TCP/IP swaps them and shows the port and database edits.
TEST_F(OracleLogonWindow, ProtocolChoiceSwapsTheDatabaseControls) {
    TOracleLogonForm form(factory_.GetLogon());
    form.show();
    EXPECT_FALSE(Control<QLineEdit>(form, oracle_logon_controls::edtServer)->isVisible());
    EXPECT_TRUE(Control<QComboBox>(form, oracle_logon_controls::cbbAliases)->isVisible());
    // The TCP/IP button is taken as the second radio button in child order. The assertion on its
    // caption below catches a change in that order.
    auto* tcpIp = form.findChildren<QRadioButton*>()[1];
    ASSERT_EQ(tcpIp->text(), "TCP/IP Connect");
    QTest::mouseClick(tcpIp, Qt::LeftButton);
    EXPECT_TRUE(Control<QLineEdit>(form, oracle_logon_controls::edtServer)->isVisible());
    EXPECT_TRUE(Control<QLineEdit>(form, logon_controls::edtPort)->isVisible());
    EXPECT_TRUE(Control<QLineEdit>(form, oracle_logon_controls::edtDatabase)->isVisible());
    EXPECT_FALSE(Control<QComboBox>(form, oracle_logon_controls::cbbAliases)->isVisible());

    TypeInto(form, oracle_logon_controls::edtUsername, "scott");
    TypeInto(form, oracle_logon_controls::edtPassword, "tiger");
    // With user and password typed but the port emptied, the TCP/IP check stops at the port and
    // asks for it.
    Control<QLineEdit>(form, logon_controls::edtPort)->clear();
    MessageBoxAnswerer boxes;
    Click(form, logon_controls::btnConnect);
    EXPECT_EQ(boxes.Texts, Names{"Please input Port"});
}

TEST_F(OracleLogonWindow, FailedConnectIsRedLoggedAndReported) {
    // Clears ORACLE_HOME for this test, so the reported error is checked without it.
    test::ScopedEnvironment home("ORACLE_HOME", std::nullopt);
    TOracleLogonForm form(factory_.GetLogon());
    form.show();
    TypeLogon(form, "wrong");
    // Captures the log lines written from here on, so the last line is the one this connect
    // produced.
    test::ScopedRecorder log;
    Click(form, logon_controls::btnConnect);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    // The failure colours the status label: its style sheet must name red.
    EXPECT_NE(Control<QLabel>(form, logon_controls::lblConnect)->styleSheet().indexOf("red"), -1);
    ASSERT_FALSE(log.Lines().empty());
    // rfind with start position 0 is a "starts with" test: the last line must begin with
    // "[error]", a tab, and the ORA-01017 code of the rejected password.
    EXPECT_EQ(log.Lines().back().rfind("[error]\tORA-01017", 0), 0u) << log.Lines().back();
    // Both protocols load the same client library: a wrong password is no
    // reason to advise the other protocol, with or without ORACLE_HOME.
    EXPECT_EQ(log.Lines().back().find("TCP/IP"), std::string::npos) << log.Lines().back();
}

// Config mode turns the connect button into "Test Connection", empties the status, and widens the
// button by at least 16 pixels. Switch-logon mode hides the button, Help and the status.
// Single-logon mode sets the title and closes the window on success.
TEST_F(OracleLogonWindow, UseModes) {
    TOracleLogonForm form(factory_.GetLogon());
    form.show();
    auto* connect = Control<QPushButton>(form, logon_controls::btnConnect);
    // Taken before the mode change, so the widening can be measured against the normal mode.
    int width = connect->minimumWidth();
    form.SetFormUseMode(TFormUseMode::fumConfig);
    EXPECT_EQ(connect->text(), "Test Connection");
    EXPECT_EQ(Status(form), "");
    EXPECT_GE(connect->minimumWidth(), width + 16);
    TypeLogon(form, "tiger");
    Click(form, logon_controls::btnConnect);
    EXPECT_EQ(Status(form), "Successful!");

    form.SetFormUseMode(TFormUseMode::fumSwitchLogon);
    for (const char* name :
         {logon_controls::btnConnect, logon_controls::btnHelp, logon_controls::lblConnect})
        EXPECT_FALSE(Control<QWidget>(form, name)->isVisible()) << name;
    form.SetFormUseMode(TFormUseMode::fumSingleLogon);
    EXPECT_EQ(form.windowTitle(), "Logon - Quarlen");
    EXPECT_TRUE(connect->isVisible());
    // Closed first, so the single-logon click makes a fresh successful connect rather than
    // starting from whatever the test connection left behind.
    factory_.GetLogon().Disconnect();
    Click(form, logon_controls::btnConnect);
    EXPECT_FALSE(form.isVisible()) << "a single logon closes on success";
}

// Deleting the Help button takes it out of the form's children. The mode change, which looks the
// button up, must then throw with the control's name and the form's object name.
TEST_F(OracleLogonWindow, MissingControlIsNamed) {
    TOracleLogonForm form(factory_.GetLogon());
    delete Control<QPushButton>(form, logon_controls::btnHelp);
    try {
        form.SetFormUseMode(TFormUseMode::fumConfig);
        // Reached only if SetFormUseMode returned without throwing.
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can not find 'btnHelp' in 'OracleLogonForm'");
    }
}

// --- MongoDB ------------------------------------------------------------------------

class MongoLogonWindow : public ::testing::Test {
protected:
    // Types the peer's own host and port, so the form talks to the running test peer instead of
    // the default localhost:27017.
    void TypeServer(const QWidget& window, const MongoPeer& peer) {
        TypeInto(window, mongo_logon_controls::edServer, QString::fromStdString(peer.Host()));
        TypeInto(window, logon_controls::edtPort, QString::number(peer.Port()));
    }
    // Built before the logon and destroyed after it, so the logon's stored settings stay inside
    // the scoped home.
    test::ScopedConfigHome home_;
    TMongoLogon logon_;
};

// The checks run in this order: the defaults a fresh form shows, then the TLS box read and written
// through ReadControls and WriteControls, then the server check.
TEST_F(MongoLogonWindow, DefaultsAndTheServerCheck) {
    TMongoLogonForm form(logon_);
    form.show();
    // Active, so the focus put on the server edit after the check can be read back.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(Control<QLineEdit>(form, mongo_logon_controls::edServer)->text(), "localhost");
    EXPECT_EQ(Control<QLineEdit>(form, logon_controls::edtPort)->text(), "27017");
    EXPECT_EQ(Control<QComboBox>(form, mongo_logon_controls::cbbDatabase)->currentText(), "test");
    EXPECT_FALSE(Control<QCheckBox>(form, logon_controls::chkSavePassword)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(form, mongo_logon_controls::edPassword)->echoMode(),
              QLineEdit::Password);
    QCheckBox* tls = Control<QCheckBox>(form, mongo_logon_controls::chkTls);
    EXPECT_EQ(tls->text(), "TLS");
    EXPECT_FALSE(tls->isChecked());
    tls->setChecked(true);
    // ReadControls follows the check box at once. WriteControls with Tls switched off must clear
    // the box again.
    EXPECT_TRUE(form.ReadControls().Tls);
    TMongoLogonControls shown = form.ReadControls();
    shown.Tls = false;
    form.WriteControls(shown);
    EXPECT_FALSE(tls->isChecked());

    // Two blanks count as no server at all.
    TypeInto(form, mongo_logon_controls::edServer, "  ");
    MessageBoxAnswerer boxes;
    Click(form, logon_controls::btnConnect);
    // Opening the database list also needs a server, so it raises the same message a second time.
    // That is why the expectation holds two identical texts.
    Control<QComboBox>(form, mongo_logon_controls::cbbDatabase)->showPopup();
    Control<QComboBox>(form, mongo_logon_controls::cbbDatabase)->hidePopup();
    EXPECT_EQ(boxes.Texts, Names(2, "Please input Server."));
    EXPECT_EQ(form.focusWidget(), Control<QWidget>(form, mongo_logon_controls::edServer));
    EXPECT_EQ(Status(form), "Not Connected.");
}

// The server edit is emptied so that only the connection string can supply the address. The
// database "sales" comes from the path part of that string.
TEST_F(MongoLogonWindow, ConnectionStringBoxConnects) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    TMongoLogonForm form(logon_);
    form.show();
    TypeInto(form, mongo_logon_controls::edServer, "");
    TypeInto(form, mongo_logon_controls::edConnectionString,
             QString::fromStdString("mongodb://" + peer->Host() + ":" +
                                    std::to_string(peer->Port()) + "/sales?connectTimeoutMS=5000"));
    Click(form, logon_controls::btnConnect);
    EXPECT_TRUE(logon_.IsConnected());
    EXPECT_EQ(Status(form), "Connected.");
    EXPECT_EQ(logon_.GetConnection().Database, "sales");
}

TEST_F(MongoLogonWindow, ConnectListAndRemember) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    {
        // Writes one document into "people" in "sales", so that database exists on the peer and
        // can appear in the form's list. The block ends the writer before the form opens.
        TMongoConnection writer;
        writer.Host = peer->Host();
        writer.Port = peer->Port();
        writer.Database = "sales";
        writer.Connect();
        writer.RequireWire().Insert("people", BuildBSONDocument({"_id", 1}));
    }
    TMongoLogonForm form(logon_);
    form.show();
    TypeServer(form, *peer);
    auto* database = Control<QComboBox>(form, mongo_logon_controls::cbbDatabase);
    // Opening and closing the popup reads the database list from the server. Afterwards "sales" is
    // both listed and still the current text, and the logon is left closed.
    database->setEditText("sales");
    database->showPopup();
    database->hidePopup();
    EXPECT_NE(database->findText("sales"), -1);
    EXPECT_EQ(database->currentText(), "sales");
    EXPECT_FALSE(logon_.IsConnected()) << "the list is read and the connection closed";

    Click(form, logon_controls::btnConnect);
    EXPECT_TRUE(logon_.IsConnected());
    EXPECT_EQ(Status(form), "Connected.");
    EXPECT_EQ(logon_.GetConnection().Database, "sales");

    logon_.Disconnect();
    TMongoLogonForm again(logon_);
    auto* recent = Control<QComboBox>(again, logon_controls::cbbRecentDatabases);
    // No user name was typed, so the recent entry starts with "@" and is followed by host, port
    // and database, each separated by ':'.
    std::string name = "@127.0.0.1:" + std::to_string(peer->Port()) + ":sales";
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->currentText().toStdString(), name);
    // The reopened form restores the port and database from the remembered entry.
    EXPECT_EQ(Control<QLineEdit>(again, logon_controls::edtPort)->text().toInt(), peer->Port());
    EXPECT_EQ(Control<QComboBox>(again, mongo_logon_controls::cbbDatabase)->currentText(), "sales");
}

TEST_F(MongoLogonWindow, FailedConnectIsRedAndLogged) {
    TMongoLogonForm form(logon_);
    form.show();
    TypeInto(form, mongo_logon_controls::edServer, "127.0.0.1");
    // A free loopback port has nothing listening on it, so the connect fails quickly. The log's
    // last line must start with "[error]" and a tab.
    TypeInto(form, logon_controls::edtPort, QString::number(test::FreeLoopbackPort()));
    test::ScopedRecorder log;
    Click(form, logon_controls::btnConnect);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().rfind("[error]\t", 0), 0u);
}

// The same three modes on the MongoDB form. Single-logon mode brings back "Not Connected.",
// because this logon never connected.
TEST_F(MongoLogonWindow, UseModes) {
    TMongoLogonForm form(logon_);
    form.show();
    form.SetFormUseMode(TFormUseMode::fumConfig);
    EXPECT_EQ(Control<QPushButton>(form, logon_controls::btnConnect)->text(), "Test Connection");
    EXPECT_EQ(Status(form), "");
    form.SetFormUseMode(TFormUseMode::fumSwitchLogon);
    for (const char* name :
         {logon_controls::btnConnect, logon_controls::btnHelp, logon_controls::lblConnect})
        EXPECT_FALSE(Control<QWidget>(form, name)->isVisible()) << name;
    form.SetFormUseMode(TFormUseMode::fumSingleLogon);
    EXPECT_EQ(form.windowTitle(), "Logon - Quarlen");
    EXPECT_EQ(Status(form), "Not Connected.");
}

// --- The combined logon, the first window of the program ---------------------------

TEST(CombinedLogon, OkAsksForEachSideInTurn) {
    // Tab 0 is the Oracle source and tab 1 the MongoDB target. Ok checks the source first and then
    // the target, each time showing the tab that needs a logon.
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    test::ScopedConfigHome home;
    test::FakeOracle oracle;
    oracle.RunSql("SCOTT", "CREATE TABLE EMP (ID NUMBER(4));");
    TDBObjectFactory factory("Oracle");
    TMongoLogon mongo;
    TRARiRezezLogonForm dialog(factory.GetLogon(), mongo);
    dialog.show();
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), "Oracle (Source)");
    EXPECT_EQ(tabs->tabText(1), "Mongo (Target)");
    // Starting on the target tab shows that Ok turns back to tab 0 when the source is missing.
    tabs->setCurrentIndex(1);
    {
        MessageBoxAnswerer boxes;
        Click(dialog, logon_controls::Ok);
        EXPECT_EQ(boxes.Texts, Names{"Please log on to source Oracle"});
        EXPECT_EQ(tabs->currentIndex(), 0);
    }
    const QWidget& source = dialog.SourceForm();
    TypeInto(source, oracle_logon_controls::edtUsername, "scott");
    TypeInto(source, oracle_logon_controls::edtPassword, "tiger");
    QTest::keyClicks(Control<QComboBox>(source, oracle_logon_controls::cbbAliases), "FAKEDB");
    // Only the source is connected at this point, so the next Ok asks for MongoDB and turns to tab
    // 1.
    Click(source, logon_controls::btnConnect);
    {
        MessageBoxAnswerer boxes;
        Click(dialog, logon_controls::Ok);
        EXPECT_EQ(boxes.Texts, Names{"Please log on to MongoDB"});
        EXPECT_EQ(tabs->currentIndex(), 1);
    }
    const QWidget& dest = dialog.DestForm();
    TypeInto(dest, mongo_logon_controls::edServer, QString::fromStdString(peer->Host()));
    TypeInto(dest, logon_controls::edtPort, QString::number(peer->Port()));
    Click(dest, logon_controls::btnConnect);
    // With both sides connected, Ok accepts the dialog and hides it.
    Click(dialog, logon_controls::Ok);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

// Started without parameters, the program shows the combined logon.
TEST(DesktopStart, TheFirstWindowIsTheLogon) {
    test::ScopedConfigHome home;
    TQuarlen& app = TQuarlen::GetInstance();
    // Its destructor shuts the application object down at the end of scope, even when an assertion
    // leaves the test early.
    struct Shutdown {
        ~Shutdown() { TQuarlen::Shutdown(); }
    } shutdown;
    QString title;
    QTimer poll;
    // The timer runs inside the event loop ShowFirstWindow starts. It answers the first visible
    // dialog, records its title and presses Cancel, which lets ShowFirstWindow return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Skips hidden windows and every top-level window that is not a dialog, so only the
            // logon dialog is answered.
            if (!window->isVisible() || !qobject_cast<QDialog*>(window)) continue;
            // Stopped before answering, so the dialog is handled once even if the timer fires
            // again.
            poll.stop();
            title = window->windowTitle();
            Click(*window, logon_controls::Cancel);
        }
    });
    poll.start(5);
    EXPECT_EQ(ShowFirstWindow(app), 0);
    EXPECT_EQ(title, "Quarlen Logon");
}

// --- The windows of the screenshots -----------------------------------------------

// The Oracle logon creates its option by class name, as the program's
// start-up registers it.
std::shared_ptr<TDBLogon> NewOracleLogon() {
    // Registers the Oracle classes before the logon is built, because the logon creates its option
    // by class name. The shared pointer lets WindowOwning keep the logon alive with its window.
    RegisterOracleClasses();
    return std::make_shared<TDBLogon>("Oracle");
}

struct BothLogons {
    // The comma expression runs the registration while this member is initialised. Members are
    // initialised in declaration order, so this happens before Source is constructed.
    bool Registered = (RegisterOracleClasses(), true);  // before the logon
    TDBLogon Source{"Oracle"};
    TMongoLogon Dest;
};

QUARLEN_SCREENSHOT_WINDOW("oracle_logon", [] {
    auto logon = NewOracleLogon();
    // WindowOwning ties the logon to the window, so the logon outlives the form that refers to it.
    return test::WindowOwning(logon, new TOracleLogonForm(*logon));
});

QUARLEN_SCREENSHOT_WINDOW("oracle_logon_tcpip", [] {
    auto logon = NewOracleLogon();
    auto* form = new TOracleLogonForm(*logon);
    // The second radio button is TCP/IP, as the protocol test above asserts. setChecked selects it
    // without a mouse click.
    form->findChildren<QRadioButton*>()[1]->setChecked(true);
    Control<QLineEdit>(*form, oracle_logon_controls::edtServer)->setText("dbhost.example.com");
    Control<QLineEdit>(*form, oracle_logon_controls::edtDatabase)->setText("ORCL");
    Control<QLineEdit>(*form, oracle_logon_controls::edtUsername)->setText("scott");
    return test::WindowOwning(logon, form);
});

QUARLEN_SCREENSHOT_WINDOW("mongo_logon", [] {
    auto logon = std::make_shared<TMongoLogon>();
    return test::WindowOwning(logon, new TMongoLogonForm(*logon));
});

QUARLEN_SCREENSHOT_WINDOW("quarlen_logon", [] {
    // Both logons sit in one shared object, so the dialog's source and target logons live as long
    // as the window.
    auto logons = std::make_shared<BothLogons>();
    return test::WindowOwning(logons, new TRARiRezezLogonForm(logons->Source, logons->Dest));
});

}  // namespace
}  // namespace quarlen
