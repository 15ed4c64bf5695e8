// The MongoDB query window over the test peers, driven as a user would: a
// find with a filter, a projection and a limit lists at most that many
// documents, filtered and projected; a find without a limit lists them all;
// a find without documents reads "Empty"; a command runs with eval where
// the server has it and as a command document where it has not, which the
// window says; the wizard's "View" opens the window modally on a collection.
#include "ui/main/mongo_query_form.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <regex>

#include "../screenshot_windows.h"
#include "../window_helpers.h"
#include "dest/collection_dest_options.h"
#include "dest/mongo_query_text.h"
#include "support/mongo_collection_peer.h"
#include "ui/main/desktop_hooks.h"
#include "ui/main/main_control_names.h"
#include "ui/wizard/dest/dest_controllers.h"

namespace quarlen {
namespace {

using test::Control;

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Twelve documents {n, kind "even"/"odd", name "p<n>"} in "people".
void FillPeople(test::PeerDatabase& data) {
    for (int n = 1; n <= 12; ++n)
        data.Insert("people", "{\"n\": " + std::to_string(n) + ", \"kind\": \"" +
                                  (n % 2 ? "odd" : "even") + "\", \"name\": \"p" +
                                  std::to_string(n) + "\"}");
}

class MongoQueryFormTest : public ::testing::TestWithParam<test::MongoPeerKind> {
protected:
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(GetParam());
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        const std::string database = test::FreshCollectionName("mquery");
        data_ = std::make_unique<test::PeerDatabase>(peer, database);
        FillPeople(*data_);
        app_ = std::make_unique<test::PeerApplication>(peer, database);
        form_.setAttribute(Qt::WA_DeleteOnClose, false);
        form_.SetFactory(*app_->App().MongoObjectFactory());
        form_.show();
    }
    void TearDown() override { SetMongoQueryOpener({}); }

    void Run(const QString& text) {
        form_.SetQueryText(text);
        form_.RunQuery();
    }
    std::string Json() {
        return Control<QPlainTextEdit>(form_, main_controls::memJson)->toPlainText().toStdString();
    }
    std::string Status() {
        return Control<QStatusBar>(form_, main_controls::StatusBar)->currentMessage().toStdString();
    }

    std::unique_ptr<test::PeerDatabase> data_;
    std::unique_ptr<test::PeerApplication> app_;
    TMongoQueryForm form_;
};

TEST_P(MongoQueryFormTest, AFindWithFilterProjectionAndLimitListsAtMostThatMany) {
    Run("db.people.find({kind: \"even\"}, {name: 1}).limit(5)");
    const std::string json = Json();
    EXPECT_EQ(5, Occurrences(json, "\"name\": \"p")) << json;
    EXPECT_EQ(0, Occurrences(json, "\"kind\"")) << json;
    EXPECT_EQ(0, Occurrences(json, "\"n\"")) << json;
    for (const char* odd : {"\"p1\"", "\"p3\"", "\"p5\"", "\"p7\"", "\"p9\"", "\"p11\""})
        EXPECT_EQ(std::string::npos, json.find(odd)) << odd;
    EXPECT_TRUE(
        std::regex_match(Status(), std::regex(R"(First 5 records in \d+\.\d{3} seconds\. )")))
        << Status();
}

TEST_P(MongoQueryFormTest, AFindWithoutLimitListsEveryDocumentIndented) {
    Run("db.people.find()");
    const std::string json = Json();
    EXPECT_EQ(12, Occurrences(json, "\"kind\": ")) << json;
    EXPECT_EQ(0u, json.find("{\n    \"")) << json;
    EXPECT_EQ(12, Occurrences(json, "\n}")) << json;
    EXPECT_EQ(0u, Status().find("First 12 records in ")) << Status();
}

TEST_P(MongoQueryFormTest, AFindWithoutDocumentsReadsEmpty) {
    Run("db.people.find({kind: \"none\"})");
    EXPECT_EQ("Empty", Json());
    EXPECT_EQ(0u, Status().find("First 0 records in ")) << Status();
}

// These servers have no eval: a command document is run as it is, and the
// window says so; a text that is no document shows the server's refusal.
TEST_P(MongoQueryFormTest, ACommandRunsAsACommandDocumentWithoutEval) {
    Run("{count: \"people\", query: {kind: \"odd\"}}");
    EXPECT_NE(std::string::npos, Json().find("\"n\": 6")) << Json();
    EXPECT_NE(std::string::npos, Status().find(kEvalUnavailableNote)) << Status();
    Run("db.people.drop()");
    EXPECT_NE(std::string::npos, Json().find("eval")) << Json();
    EXPECT_EQ("", Status());
    EXPECT_EQ(12, data_->Count("people"));
}

TEST_P(MongoQueryFormTest, TheWizardsViewOpensTheWindowModallyOnTheCollection) {
    InstallDesktopHooks();
    TMongoCollectionDestOptions options;
    options.Collection = "people";
    TMongoCollectionDestController controller;
    controller.SetModel(&options);
    std::string shown;
    test::ModalAnswer<QDialog> window([&](QDialog& dialog) {
        shown =
            Control<QPlainTextEdit>(dialog, main_controls::memJson)->toPlainText().toStdString();
        dialog.accept();
    });
    controller.ViewData();
    EXPECT_EQ(1, window.Answered);
    EXPECT_EQ(12, Occurrences(shown, "\"kind\": ")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Peers, MongoQueryFormTest, ::testing::ValuesIn(test::WriterPeerKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// A server of the MONGODB-CR era keeps eval: the text goes as {eval: text}
// and the answer's retval is shown. An answer holding an element type the
// reader does not know still means the command ran: the memo reads
// "Executed"; any other failure shows its message.
TEST(MongoQueryFormEval, ACommandRunsThroughEvalWhereTheServerHasIt) {
    QUARLEN_START_MONGO_PEER(peer,
                             test::MongoPeer::PythonServer({"--fault", "badcol=bad_element_type"}));
    test::PeerApplication app(*peer, "test");
    TMongoQueryForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.SetFactory(*app.App().MongoObjectFactory());
    auto memo = [&form] {
        return Control<QPlainTextEdit>(form, main_controls::memJson)->toPlainText().toStdString();
    };
    struct Case {
        const char* text;
        std::string shown;
    };
    const Case cases[] = {
        {"[1, 2, 3]", "[\n    1,\n    2,\n    3\n]"},
        {"{'a': {'b': 1}}", "{\n    \"a\": {\n        \"b\": 1\n    }\n}"},
        {"db.badcol.find()", "Executed"},
        {"this is no literal", "Command \"eval\" failed: eval: cannot evaluate"},
    };
    for (const Case& c : cases) {
        form.SetQueryText(c.text);
        form.RunQuery();
        EXPECT_EQ(0u, memo().find(c.shown)) << c.text << "\n" << memo();
        const std::string status =
            Control<QStatusBar>(form, main_controls::StatusBar)->currentMessage().toStdString();
        EXPECT_EQ(std::string::npos, status.find(kEvalUnavailableNote)) << status;
    }
    bool sentEval = false;
    for (const auto& request : peer->Records())
        sentEval = sentEval || request.keys.rfind("eval", 0) == 0;
    EXPECT_TRUE(sentEval);
}

// The window after a find with a filter, a projection and a limit.
struct ScreenshotPeople {
    std::unique_ptr<test::PeerDatabase> data;
    std::unique_ptr<test::PeerApplication> app;
};

QUARLEN_SCREENSHOT_WINDOW("mongo_query_form", [] {
    auto* form = new TMongoQueryForm;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    auto people = std::make_shared<ScreenshotPeople>();
    test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds().front());
    if (peer.Available()) {
        const std::string database = test::FreshCollectionName("mshot");
        people->data = std::make_unique<test::PeerDatabase>(peer, database);
        FillPeople(*people->data);
        people->app = std::make_unique<test::PeerApplication>(peer, database);
        form->SetFactory(*people->app->App().MongoObjectFactory());
    }
    form->SetQueryText("db.people.find({kind: \"even\"}, {name: 1, n: 1}).limit(5)");
    form->RunQuery();
    return test::WindowOwning(people, form);
});

}  // namespace
}  // namespace quarlen
