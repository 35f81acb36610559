// A setting built for the single writer is refused by the gang writer's program before anything
// is sent; settings that may belong to either writer go through.
#include "cli_fixture.h"

namespace e2e {
namespace {

class SettingKindTest : public CliTest {};

TEST_F(SettingKindTest, TheGangWriterRefusesASettingOfTheSingleWriter) {
    struct Case {
        std::string variant;
        std::string setting;
        int exit;
    };
    const Case cases[] = {
        {"gang", "family1-single.set", 4},  // sets 5 V, the log, the button: the single writer's
        {"gang", "family1.set", 0},
        {"single", "family1-single.set", 0},
        // The gang settings leave the single writer's bytes at 0, as a single setting may.
        {"single", "family1.set", 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant + " " + c.setting);
        const std::string state = "kind-" + std::to_string(round++);
        Seed({"--prm", Sample("family1.prs")}, state);
        daemons_.clear();
        StartWriter(WriterSpec().Variant(c.variant).State(state));
        const std::string program = c.variant == "gang" ? "kestrin-cli" : "dovelin-cli";
        CliOutput send = Cli(program, {"set", "send", Sample(c.setting), "--slot", "1"});
        EXPECT_EQ(send.exit, c.exit) << send.out;
        CliOutput list = Cli(program, {"set", "list"});
        ASSERT_EQ(list.exit, 0) << list.out;
        EXPECT_EQ(list.Events("slot").at(0)->at("used").get<bool>(), c.exit == 0) << list.out;
        if (c.exit != 0) {
            EXPECT_NE(send.ResultText("text").find("single writer"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace e2e
