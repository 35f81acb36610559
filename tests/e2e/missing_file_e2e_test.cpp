// A missing input file is reported as not found, whatever kind of file the command wanted.
#include <fstream>

#include "cli_fixture.h"

namespace e2e {
namespace {

class MissingFileTest : public CliTest {};

TEST_F(MissingFileTest, AMissingInputFileIsNotFound) {
    std::ofstream(Path("present")) << "any content: the missing file is found out first";
    const std::vector<std::vector<std::string>> commands = {
        {"image", "inspect", Path("none.hex")},
        {"image", "download", Path("none.hex")},
        {"prm", "register", Path("none.prs")},
        {"set", "send", Path("none.set"), "--slot", "1"},
        {"set", "build", "--prm", Path("none.prs"), "--setup", Path("present"), "-o",
         Path("out.set")},
        {"set", "build", "--prm", Path("present"), "--setup", Path("none.json"), "-o",
         Path("out.set")},
        {"firmware", "update", Path("none.hex")},
        {"firmware", "update", "--units", Path("present"), "--template", Path("none.hex")},
    };
    for (const auto& command : commands) {
        CliOutput run = Kestrin(command);
        EXPECT_EQ(run.exit, 4) << run.out;
        EXPECT_NE(run.ResultText("text").find("was not found"), std::string::npos) << run.out;
        // The text names the missing file, not the other one.
        EXPECT_NE(run.ResultText("text").find("none."), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace e2e
