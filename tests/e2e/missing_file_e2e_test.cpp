// A missing input file is reported as not found, whatever kind of file the command wanted.
#include "cli_fixture.h"

namespace e2e {
namespace {

class MissingFileTest : public CliTest {};

TEST_F(MissingFileTest, AMissingInputFileIsNotFound) {
    const std::vector<std::vector<std::string>> commands = {
        {"image", "inspect", Path("none.hex")},
        {"image", "download", Path("none.hex")},
        {"prm", "register", Path("none.prs")},
        {"set", "send", Path("none.set"), "--slot", "1"},
    };
    for (const auto& command : commands) {
        CliOutput run = Kestrin(command);
        EXPECT_EQ(run.exit, 4) << run.out;
        EXPECT_NE(run.ResultText("text").find("was not found"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace e2e
