// The standard descriptors: a closed one must never become the writer link, and output that
// cannot be written must never end in a claimed success.
#include "cli_fixture.h"

namespace e2e {
namespace {

class StandardStreamsTest : public CliTest {};

constexpr const char* kClosed = StandardFiles::kClosed;

// Opened while one of 0..2 is closed, the writer link would take its number and receive the
// program's output as garbage requests.
TEST_F(StandardStreamsTest, ClosedDescriptorsNeverCarryOutputIntoTheWriterLink) {
    SeedDemoWriter();
    StartWriter();
    struct Case {
        StandardFiles files;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"", kClosed, ""}, {"--json", "epv"}},
        {{kClosed, kClosed, kClosed}, {"--json", "epv"}},
        // Human output: the note about the followed sockets goes to standard error.
        {{"", Path("human.out"), kClosed}, {"epv", "--sockets", "1-4"}},
    };
    for (const Case& c : cases) {
        const ProcessResult run = CliWith("kestrin-cli", c.args, c.files);
        EXPECT_EQ(run.exitCode, 0) << c.args.back() << ": " << run.out << run.err;
    }
    // The writer still answers as before.
    EXPECT_EQ(Kestrin({"info"}).exit, 0);
}

TEST_F(StandardStreamsTest, OutputThatCannotBeWrittenIsNoSuccess) {
    SeedDemoWriter();
    StartWriter();
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    const Case cases[] = {
        {{"--json", "image", "inspect", Path("seed.hex")}, 4},
        {{"image", "inspect", Path("seed.hex")}, 4},
        {{"--json", "epv"}, 4},
        {{"--help"}, 4},
        // A failure keeps its own code: slot 5 holds no setting.
        {{"--json", "set", "default", "5"}, 2},
    };
    for (const Case& c : cases) {
        const ProcessResult run = CliWith("kestrin-cli", c.args, {"", "/dev/full", ""});
        EXPECT_EQ(run.exitCode, c.exit) << c.args.back() << ": " << run.err;
        EXPECT_NE(run.err.find("Standard output could not be written"), std::string::npos)
            << c.args.back() << ": " << run.err;
    }
}

}  // namespace
}  // namespace e2e
