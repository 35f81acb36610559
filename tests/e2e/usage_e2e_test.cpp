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
        // An empty value (a script's unset variable) is not taken for "not given".
        {{"--log", "", "epv"}, "--log"},
        {{"--writer", "", "info"}, "--writer"},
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

// For people the program names itself as it is called in the texts, not by the path it was
// started from (the tests start it by its full path).
TEST_F(UsageTest, TheUsageTextsNameTheProgram) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        bool onError;       // the text is on standard error (a refusal), else on output (help)
        const char* start;  // how the text's first line starts
    };
    const Case cases[] = {
        {"kestrin-cli", {"--timeout", "3", "info"}, true, "kestrin-cli: "},
        {"dovelin-cli", {"eraes"}, true, "dovelin-cli: "},
        {"kestrin-cli", {"--help"}, false, "kestrin-cli: command line"},
        {"dovelin-cli", {"read", "--help"}, false, "read targets back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        ProcessResult run = CliWith(c.program, c.args, {});
        EXPECT_EQ(run.exitCode, c.onError ? 4 : 0) << run.out << run.err;
        const std::string& text = c.onError ? run.err : run.out;
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        EXPECT_EQ(text.find(Program(c.program)), std::string::npos) << text;
        if (!c.onError) {
            EXPECT_NE(text.find(std::string("Usage: ") + c.program), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace e2e
