// The MongoDB logon window's logic with a recording view, against real
// servers: the server check, the connect steps with their status texts, the
// remembered connections of the "Dest" role, and the database list read
// through "admin" and then disconnected.
#include "dest/mongo_logon_logic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dest/mongo_logon.h"
#include "dest/mongo_logon_control_names.h"
#include "mongo/bson_document.h"
#include "platform/user_store.h"
#include "support/mongo_peers.h"
#include "support/recording_logon_view.h"
#include "support/scoped_config_home.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;
using test::MongoPeer;

class RecordingView : public test::RecordingLogonView<IMongoLogonView, TMongoLogonControls> {
public:
    Names Databases;
    int DatabaseSelected = -2;

    void SetDatabaseNames(const Names& names, int selected) override {
        Databases = names;
        DatabaseSelected = selected;
        // The box shows the chosen entry, as a combo box does.
        if (selected >= 0) Controls.Database = names[static_cast<size_t>(selected)];
    }
};

std::vector<std::string> Commands(const MongoPeer& peer) {
    std::vector<std::string> names;
    for (const auto& record : peer.Records())
        names.push_back(record.keys.substr(0, record.keys.find(',')));
    return names;
}

class MongoLogonFormTest : public ::testing::Test {
protected:
    void PointAt(const MongoPeer& peer, const std::string& database = "quarlen") {
        view_.Controls.Server = " " + peer.Host() + " ";
        view_.Controls.Port = peer.Port();
        view_.Controls.Database = database;
    }
    Names RecentNames() {
        Names names;
        logon_.GetLogonOption().GetRecentNames(names);
        return names;
    }

    test::ScopedConfigHome home_;
    TMongoLogon logon_;
    RecordingView view_;
    TMongoLogonFormLogic form_{logon_, view_};
};

TEST_F(MongoLogonFormTest, EmptyServerStopsConnectAndListing) {
    for (const char* server : {"", "   "}) {
        view_.Controls.Server = server;
        EXPECT_FALSE(form_.Connect()) << '"' << server << '"';
        EXPECT_FALSE(form_.ListDatabases()) << '"' << server << '"';
    }
    EXPECT_EQ(view_.Messages, Names(4, "Please input Server."));
    EXPECT_EQ(view_.Focused, Names(4, mongo_logon_controls::edServer));
    EXPECT_TRUE(view_.Statuses.empty());
    EXPECT_TRUE(view_.Busy.empty());
    EXPECT_EQ(logon_.GetConnection().Wire(), nullptr);
}

TEST_F(MongoLogonFormTest, ControlsAndOptionBothWays) {
    TMongoLogonControls controls;
    controls.Server = " h1 ";
    controls.Port = 27018;
    controls.Username = " ann ";
    controls.Password = " pw ";
    controls.SavePassword = true;
    controls.Database = " d1 ";
    controls.Tls = true;
    TMongoLogonOption option;
    MongoControlsToOption(controls, option);
    EXPECT_EQ(option.Uri, "");
    EXPECT_TRUE(option.Tls);
    controls.ConnectionString = " mongodb://ann:s%3Acret@h2/d2?tls=true ";
    MongoControlsToOption(controls, option);
    EXPECT_EQ(option.Uri, "mongodb://ann@h2/d2?tls=true");
    EXPECT_EQ(option.Password, "s:cret");
    EXPECT_EQ(option.Database, "d2");
    controls.ConnectionString.clear();
    MongoControlsToOption(controls, option);
    EXPECT_EQ(option.Host, "h1");
    EXPECT_EQ(option.Port, 27018);
    EXPECT_EQ(option.Username, "ann");
    EXPECT_EQ(option.Password, "pw");
    EXPECT_TRUE(option.SavePassword);
    EXPECT_EQ(option.Database, "d1");
    TMongoLogonControls shown;
    MongoOptionToControls(option, shown);
    EXPECT_EQ(shown.Server, "h1");
    EXPECT_EQ(shown.Port, 27018);
    EXPECT_EQ(shown.Username, "ann");
    EXPECT_EQ(shown.Password, "pw");
    EXPECT_TRUE(shown.SavePassword);
    EXPECT_EQ(shown.Database, "d1");
    EXPECT_TRUE(shown.Tls);
    option.Tls = false;
    MongoOptionToControls(option, shown);
    EXPECT_FALSE(shown.Tls);
}

TEST_F(MongoLogonFormTest, RecentConnectionsOfTheDestRole) {
    TMongoLogonOption saved;
    saved.Host = "h1";
    saved.Port = 27018;
    saved.Database = "d1";
    saved.SaveToRegistry("@h1:27018:d1");
    saved.Host = "h2";
    saved.Username = "ann";
    saved.Password = "pw";
    saved.SavePassword = true;
    saved.SaveToRegistry("ann@h2:27018:d1");
    saved.WriteLastName("ann@h2:27018:d1", "Dest");
    saved.WriteLastName("@h1:27018:d1");  // another role's choice is not ours

    form_.ConnectionChanged();
    EXPECT_EQ(view_.Recent, (Names{"@h1:27018:d1", "ann@h2:27018:d1"}));
    EXPECT_EQ(view_.RecentSelected, 1);
    EXPECT_EQ(view_.Controls.Server, "h2");
    EXPECT_EQ(view_.Controls.Username, "ann");
    EXPECT_EQ(view_.Controls.Password, "pw");
    EXPECT_TRUE(view_.Controls.SavePassword);

    form_.SelectRecent("@h1:27018:d1");
    EXPECT_EQ(view_.Controls.Server, "h1");
    EXPECT_EQ(view_.Controls.Port, 27018);
    EXPECT_EQ(view_.Controls.Database, "d1");
    EXPECT_EQ(view_.Controls.Password, "");
}

TEST_F(MongoLogonFormTest, NoRecentConnectionsShowLocalhost) {
    view_.Controls.Server = "elsewhere";
    form_.ConnectionChanged();
    EXPECT_TRUE(view_.Recent.empty());
    EXPECT_EQ(view_.RecentSelected, -1);
    EXPECT_EQ(view_.Controls.Server, "localhost");
}

TEST_F(MongoLogonFormTest, ConnectRemembersTheConnectionUnderTheDestRole) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    PointAt(*peer);
    form_.SetFormUseMode(TFormUseMode::fumMultiLogon);
    EXPECT_TRUE(form_.Connect());
    EXPECT_TRUE(logon_.IsConnected());
    EXPECT_EQ(view_.Statuses,
              (Names{"Not Connected. text", "Connecting ... text", "Connected. green"}));
    EXPECT_EQ(view_.Busy, (Names{"busy", "normal"}));
    EXPECT_EQ(view_.Closed, 0);
    std::string name = "@127.0.0.1:" + std::to_string(peer->Port()) + ":quarlen";
    EXPECT_EQ(RecentNames(), Names{name});
    EXPECT_EQ(logon_.GetLogonOption().ReadLastName("Dest"), name);
    EXPECT_EQ(logon_.GetLogonOption().ReadLastName(), "");
}

// A connection string alone (the server box emptied) connects; its password
// moves to the password box and is remembered only as the password.
TEST_F(MongoLogonFormTest, ConnectionStringConnectsAndIsRememberedWithoutItsPassword) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::FerretDb("ann", "s3cret", "admin"));
    view_.Controls.Server = "";
    view_.Controls.SavePassword = true;
    view_.Controls.ConnectionString = " mongodb://ann:s3cret@" + peer->Host() + ":" +
                                      std::to_string(peer->Port()) + "/sales?authSource=admin ";
    EXPECT_TRUE(form_.ListDatabases());
    EXPECT_TRUE(form_.Connect());
    EXPECT_TRUE(logon_.IsConnected());
    EXPECT_EQ(logon_.GetConnection().Database, "sales");
    EXPECT_TRUE(view_.Messages.empty());

    std::string name = "ann@127.0.0.1:" + std::to_string(peer->Port()) + ":sales";
    EXPECT_EQ(RecentNames(), Names{name});
    RecordingView shown;
    TMongoLogonFormLogic again(logon_, shown);
    again.ConnectionChanged();
    EXPECT_EQ(shown.Controls.ConnectionString, "mongodb://ann@" + peer->Host() + ":" +
                                                   std::to_string(peer->Port()) +
                                                   "/sales?authSource=admin");
    EXPECT_EQ(shown.Controls.Password, "s3cret");
    EXPECT_EQ(shown.Controls.Database, "sales");
}

TEST_F(MongoLogonFormTest, ModesChangeTheSuccessTextAndClosing) {
    QUARLEN_START_MONGO_PEER(peer, MongoPeer::JavaServer("1.47.0"));
    PointAt(*peer);
    EXPECT_EQ(form_.SetFormUseMode(TFormUseMode::fumConfig).ConnectCaption, "Test Connection");
    EXPECT_EQ(view_.Statuses.back(), " text");
    EXPECT_TRUE(form_.Connect());
    EXPECT_EQ(view_.Statuses.back(), "Successful! green");
    EXPECT_EQ(view_.Closed, 0);

    form_.SetFormUseMode(TFormUseMode::fumSingleLogon);
    EXPECT_TRUE(form_.Connect());
    EXPECT_EQ(view_.Statuses.back(), "Connected. green");
    EXPECT_EQ(view_.Closed, 1);
}

TEST_F(MongoLogonFormTest, FailedConnectTurnsRedAndIsRaised) {
    int port = test::FreeLoopbackPort();
    view_.Controls.Server = "127.0.0.1";
    view_.Controls.Port = port;
    std::string message;
    try {
        form_.Connect();
    } catch (const std::exception& e) {
        message = e.what();
    }
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(view_.Statuses, (Names{"Connecting ... text", "Cannot Connect. red"}));
    EXPECT_EQ(view_.Busy, (Names{"busy", "normal"}));
    EXPECT_TRUE(RecentNames().empty()) << "only a successful connect is remembered";
}

TEST_F(MongoLogonFormTest, WrongPasswordIsNotRemembered) {
    QUARLEN_START_MONGO_PEER(
        peer, MongoPeer::PythonServer({"--user", "quarlen:ann:right-Pw", "--require-auth"}));
    PointAt(*peer);
    view_.Controls.Username = "ann";
    view_.Controls.Password = "wrong-Pw";
    EXPECT_THROW(form_.Connect(), std::runtime_error);
    EXPECT_EQ(view_.Statuses.back(), "Cannot Connect. red");
    EXPECT_TRUE(RecentNames().empty());

    view_.Controls.Password = "right-Pw";
    view_.Controls.SavePassword = true;
    EXPECT_TRUE(form_.Connect());
    std::string name = "ann@127.0.0.1:" + std::to_string(peer->Port()) + ":quarlen";
    EXPECT_EQ(RecentNames(), Names{name});
    std::string stored = TUserStore::Current()
                             .ReadString("Software\\Corvane\\MongoList\\" + name, "Password")
                             .value_or("");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("right-Pw"), std::string::npos) << "stored enciphered";
}

// The list is read as the user of "admin" and the connection is closed
// again, with a logout; a second drop-down of the same text asks nothing.
TEST_F(MongoLogonFormTest, DatabaseListThroughAdminThenDisconnected) {
    QUARLEN_START_MONGO_PEER(peer,
                             MongoPeer::PythonServer({"--user", "admin:root:root-Pw", "--user",
                                                      "sales:clerk:clerk-Pw", "--require-auth"}));
    {
        // A database to list.
        TMongoConnection writer;
        writer.Host = peer->Host();
        writer.Port = peer->Port();
        writer.Database = "sales";
        writer.Username = "clerk";
        writer.Password = "clerk-Pw";
        writer.Connect();
        writer.RequireWire().Insert("people", BuildBSONDocument({"_id", 1}));
        writer.Disconnect();
    }
    PointAt(*peer, "sales");
    view_.Controls.Username = "root";
    view_.Controls.Password = "root-Pw";
    size_t before = peer->Records().size();
    ASSERT_TRUE(form_.ListDatabases());
    EXPECT_NE(std::find(view_.Databases.begin(), view_.Databases.end(), "sales"),
              view_.Databases.end());
    EXPECT_EQ(view_.Databases[static_cast<size_t>(view_.DatabaseSelected)], "sales");
    EXPECT_EQ(logon_.GetConnection().Wire(), nullptr) << "disconnected after listing";
    EXPECT_EQ(view_.Statuses.back(), "Not Connected. text");
    EXPECT_EQ(view_.Busy, (Names{"busy", "normal"}));
    Names commands = Commands(*peer);
    commands.erase(commands.begin(), commands.begin() + static_cast<long>(before));
    EXPECT_NE(std::find(commands.begin(), commands.end(), "listDatabases"), commands.end());
    peer->WaitForRecords(before + commands.size());
    EXPECT_EQ(Commands(*peer).back(), "logout");

    size_t listed = peer->Records().size();
    ASSERT_TRUE(form_.ListDatabases());
    EXPECT_EQ(peer->Records().size(), listed) << "the same text is not listed again";
    view_.Controls.Database = "other";
    ASSERT_TRUE(form_.ListDatabases());
    EXPECT_GT(peer->Records().size(), listed);
    EXPECT_EQ(view_.DatabaseSelected, 0) << "a name the list lacks selects the first";
}

TEST_F(MongoLogonFormTest, FailedListingLeavesNoConnection) {
    QUARLEN_START_MONGO_PEER(
        peer, MongoPeer::PythonServer({"--user", "admin:root:root-Pw", "--require-auth"}));
    PointAt(*peer);
    view_.Controls.Username = "root";
    view_.Controls.Password = "wrong-Pw";
    EXPECT_THROW(form_.ListDatabases(), std::exception);
    EXPECT_EQ(logon_.GetConnection().Wire(), nullptr);
    EXPECT_TRUE(view_.Databases.empty());
    EXPECT_EQ(view_.Busy, (Names{"busy", "normal"}));
}

}  // namespace
}  // namespace quarlen
