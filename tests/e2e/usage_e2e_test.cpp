// A mistyped command line: refused as bad usage, with a text that names what was mistyped.
#include "cli_fixture.h"

namespace e2e {
namespace {

class UsageTest : public CliTest {};

TEST_F(UsageTest, AMistypedCommandIsNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* text;  // part of the result's text
    };
    const Case cases[] = {
        {{"eraes"}, "'eraes' is not a command."},
        {{"image", "dowload", "x.hex"}, "'dowload' is not a command of 'image'."},
        {{"set", "lst"}, "'lst' is not a command of 'set'."},
        // The parser's own texts where they name the fault already.
        {{"epv", "--bogus"}, "--bogus"},
        {{"list", "extra"}, "extra"},
    };
    for (const Case& c : cases) {
        CliOutput out = Kestrin(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(out.exit, 4) << out.out;
        EXPECT_EQ(out.ResultText("command"), "usage");
        EXPECT_NE(out.ResultText("text").find(c.text), std::string::npos) << out.out;
        EXPECT_NE(out.ResultText("text").find("--help"), std::string::npos) << out.out;
    }
}

}  // namespace
}  // namespace e2e
