// A store whose last answer never comes: the writer may hold the file all the same, so the
// failure says so and names the command that shows it.
#include "cli_fixture.h"

namespace e2e {
namespace {

class LostAnswerTest : public CliTest {};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(LostAnswerTest, AStoreWhoseAnswerIsLostSaysTheFileMayBeStoredAndHowToCheck) {
    const std::string image = WriteImage("lost.hex", 0x2000);
    struct Case {
        std::vector<std::string> command;
        std::string check;  // the command the text names
    };
    const Case cases[] = {
        {{"set", "send", Sample("family1.set"), "--slot", "2"}, "set list"},
        {{"prm", "register", Sample("family2.prs")}, "set list"},
        {{"image", "download", image}, "info"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0]);
        const std::string state = "lost-" + std::to_string(round++);
        SeedDemoWriter(state);
        daemons_.clear();
        // The answer to the transfer's end frame is withheld once.
        StartWriter(WriterSpec().State(state).Extra({"--silent", "0x0F:1"}));
        CliOutput before = Kestrin({"info"});
        ASSERT_EQ(before.exit, 0) << before.out;

        CliOutput run = Kestrin(c.command);
        EXPECT_EQ(run.exit, 3) << run.out;
        const std::string text = run.ResultText("text");
        EXPECT_TRUE(Has(text, "may have been stored")) << text;
        EXPECT_TRUE(Has(text, "'" + c.check + "'")) << text;

        // And indeed the writer stored it.
        CliOutput after = Kestrin({"info"});
        ASSERT_EQ(after.exit, 0) << after.out;
        const auto& was = *before.Events("info")[0];
        const auto& now = *after.Events("info")[0];
        const size_t stored = c.check == "info" ? 2 : c.command[0] == "prm" ? 0 : 1;
        if (stored == 0)
            EXPECT_EQ(now.at("prm_files").size(), was.at("prm_files").size() + 1);
        else if (stored == 1)
            EXPECT_TRUE(now.at("slots").at(1).at("used").get<bool>());
        else
            EXPECT_EQ(now.at("image").at("name").get<std::string>(), "lost.hex");
    }
}

}  // namespace
}  // namespace e2e
