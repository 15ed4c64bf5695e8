// The program's start-up wiring: after the registration main does, every
// class the session object factory can name is creatable, for every session
// kind, so a misspelt or missing registration fails here and not in front of
// a user; and the hooks the desktop installs reach the user.
#include "ui/main/desktop_hooks.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <set>

#include "../window_helpers.h"
#include "app/application.h"
#include "app/product_session_object_factory.h"
#include "base/log.h"
#include "base/rtti_util.h"
#include "dest/item_map_columns.h"
#include "oracle/db_object_factory.h"
#include "oracle/ssh_connection.h"
#include "oracle/ssh_server_key.h"
#include "support/error_text.h"
#include "support/mongo_collection_peer.h"
#include "support/oracle_source_fixture.h"
#include "support/scoped_config_home.h"
#include "support/ssh_peer.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::MessageOf;

// The windows the wizards ask the factory for, by window kind and item type,
// as the wizards of each shape of session build them.
std::vector<std::pair<std::string, std::string>> WizardWindows(const TConvertTypeOptions& t) {
    return {{t.SourceType, t.Is1To1() ? "Source" : "SourceSet"},
            {t.DestType, t.IsNToN() ? "DestSet" : "Dest"},
            {t.DestType, "Summary"},
            {t.SourceType, "Convert"}};
}

// Every registry name the factory gives for a session kind: the role
// tables, the shape creators, the field map controller, the wizard windows.
std::set<std::string> NamedClasses(const TConvertSessionObjectFactory& factory,
                                   const TConvertTypeOptions& t) {
    std::vector<std::string> names = factory.RoleClasses();
    for (const std::string& creator : TConvertSessionObjectFactory::RegistryShapeCreators())
        names.push_back(factory.ShapeClassName(creator, t));
    // The item map options are built by name for many-to-many sessions only.
    if (t.IsNToN()) names.push_back(factory.ShapeClassName("NewItemMapOptions", t));
    names.push_back(factory.FieldMapControllerClass(t));
    for (const auto& [itemType, dlgType] : WizardWindows(t))
        names.push_back(factory.WizardDialogClass(itemType, dlgType).substr(1));
    return {names.begin(), names.end()};
}

class DesktopHooksTest : public ::testing::Test {
protected:
    void TearDown() override { SetSSHServerKeyConfirm({}); }
    test::ScopedConfigHome home_;
};

// What main does before the main window (the start-ups, the application
// object, the desktop hooks), then the logons, as the pages read from both
// databases when they are made: the test OCI library and a MongoDB peer.
class TProgramStart {
public:
    explicit TProgramStart(const test::MongoPeer& peer) {
        RunUnitStartups();
        app_ = std::make_unique<test::PeerApplication>(peer, test::FreshCollectionName("start"));
        db_.oracle.Logon(app_->App().DBObjectFactory()->GetConnection());
        InstallDesktopHooks();
    }
    // The end of main: the application object, then the debug memory log.
    ~TProgramStart() {
        app_.reset();
        TDebugHelper::Uninstall();
    }
    TProgramStart(const TProgramStart&) = delete;
    TProgramStart& operator=(const TProgramStart&) = delete;

private:
    test::OracleSourceFixture db_;
    std::unique_ptr<test::PeerApplication> app_;
};

TEST_F(DesktopHooksTest, EveryClassTheFactoryNamesIsCreatableAfterTheProgramsStartUp) {
    test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds().front());
    if (!peer.Available()) GTEST_SKIP() << peer.Missing();
    TProgramStart start(peer);
    const TConvertSessionObjectFactory& factory = *CurrentSessionObjectFactory();
    std::vector<std::string> kinds;
    for (const std::string& extension : factory.Extensions())
        kinds.push_back(factory.GetKindByExtension(extension));
    ASSERT_EQ(kinds.size(), 4u);
    for (const std::string& kind : kinds) {
        TConvertTypeOptions type = TConvertTypeOptions::FromKind(kind);
        std::set<std::string> names = NamedClasses(factory, type);
        // The item map's column classes, created by name by the item map.
        for (const char* column :
             {kItemMapSourceColumnOptions, kItemMapDestColumnOptions,
              kItemMapSourceColumnController, kItemMapDestColumnController,
              kItemMapFieldsConfigColumnController})
            names.insert(column);
        for (const std::string& name : names) {
            std::string qualified = TRttiUtil::QualifiedName(name);
            ASSERT_TRUE(TRttiUtil::IsRegistered(qualified)) << kind << ": " << name;
            EXPECT_EQ(TRttiUtil::CreateByName(qualified)->ClassName(), "T" + name) << kind;
        }
    }
}

// The grid preview of a "Table" destination is named by the tables but never
// built, as no session kind of ours has that destination: the factory refuses
// it as a window it cannot provide instead of naming an unregistered class.
TEST_F(DesktopHooksTest, TheTableDestinationsPreviewIsRefusedNotNamed) {
    TRARiRezezSessionObjectFactory factory;
    TConvertTypeOptions toTable = TConvertTypeOptions::FromKind("QueryToTable");
    for (const char* creator : {"NewPreviewUIPackage", "NewPreviewController"})
        EXPECT_EQ(MessageOf([&] { factory.ShapeClassName(creator, toTable); }),
                  "Error ItemType/DlgType: Table/Preview");
    EXPECT_EQ(MessageOf([&] { factory.WizardDialogClass("Table", "Summary"); }),
              "Error ItemType/DlgType: Table/Summary");
}

// A server key not yet accepted is asked about in a box with OK and Cancel:
// OK stores it and connects, Cancel refuses the server.
TEST_F(DesktopHooksTest, AnUnknownSSHServerKeyIsAskedAboutInAMessageBox) {
    test::SshServer server;
    if (!server.Problem().empty()) GTEST_SKIP() << "No SSH peer: " << server.Problem();
    test::EchoServer echo;
    InstallDesktopHooks();
    struct Case {
        QMessageBox::StandardButton button;
        bool connects;
    };
    for (const Case& c : {Case{QMessageBox::Cancel, false}, Case{QMessageBox::Ok, true}}) {
        TSSHConnection tunnel;
        tunnel.Host = "127.0.0.1";
        tunnel.Port = server.Port();
        tunnel.UserName = server.User();
        tunnel.AuthenticationKind = "PublicKey";
        tunnel.PrivateKeyFile = server.ClientKey().string();
        tunnel.SetLocalPort(test::FreeLoopbackPort());
        std::string question;
        test::ModalAnswer<QMessageBox> box([&](QMessageBox& shown) {
            question = shown.text().toStdString();
            shown.button(c.button)->click();
        });
        std::string failure;
        try {
            tunnel.Connect("127.0.0.1", echo.Port());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        EXPECT_EQ(question, SSHServerKeyQuestion(server.HostKeyFingerprint(), 256));
        EXPECT_EQ(tunnel.IsActive(), c.connects) << failure;
        std::string known =
            fs::exists(SSHKnownHostsFile()) ? test::ReadFileBytes(SSHKnownHostsFile()) : "";
        EXPECT_EQ(known.find(server.KnownHostsLine()) != std::string::npos, c.connects) << known;
    }
}

}  // namespace
}  // namespace quarlen
