// The human texts that count sockets, bytes or writers say "1 socket", "1 byte", "1 writer".
#include <fstream>

#include "cli_fixture.h"

namespace e2e {
namespace {

class CountedTextsTest : public CliTest {};

// The fault option given to the writer is what makes the socket-3 read the failing case in the
// table below.
TEST_F(CountedTextsTest, OneOfAKindIsSingular) {
    SeedDemoWriter();
    StartWriter(WriterSpec().Extra({"--target-fault", "3:16:0x26:answer"}));
    // A one-byte settings file, so that the "set send" message has a count of exactly one.
    std::ofstream(Path("tiny.set")) << 'x';
    struct Case {
        std::vector<std::string> args;
        const char* expected;  // in standard output or error
    };
    const Case cases[] = {
        {{"list"}, "1 usable Kestrin writer, marked *."},
        {{"blank", "--sockets", "2"}, "blank: 1 socket OK."},
        {{"read", "--sockets", "1", "-o", Path("r.s")}, "read: 1 socket OK."},
        {{"read", "--sockets", "3", "-o", Path("r.s")}, "read: 1 of 1 socket NG."},
        {{"epv", "--serial", "3FF0:1:FD"}, "past the end of their 1 byte and"},
        {{"set", "send", Path("tiny.set"), "--slot", "2"}, "it holds 1 byte, a setting"},
    };
    for (const Case& c : cases) {
        // CliWith runs without --json, so the human-readable texts are checked, and the output is
        // not parsed.
        const ProcessResult run = CliWith("kestrin-cli", c.args, {});
        // Standard output and standard error are searched together, because a message may be
        // printed to either one.
        const std::string said = run.out + run.err;
        EXPECT_NE(said.find(c.expected), std::string::npos) << c.args[0] << ":\n" << said;
    }
}

}  // namespace
}  // namespace e2e
