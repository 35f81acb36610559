// --timeout: the library waits up to 5 s for each answer of the writer and cannot be cut short,
// so a shorter limit is refused instead of being promised and overrun.
#include <chrono>

#include "cli_fixture.h"

namespace e2e {
namespace {

class TimeoutTest : public CliTest {
  protected:
    // kestrin-cli --json --timeout SECONDS info, with the time it took.
    ProcessResult Info(const std::string& seconds, std::chrono::milliseconds& took) {
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult run = RunProcess(
            {Program("kestrin-cli"), "--json", "--timeout", seconds, "info"},
            Environment({{"QEL_WRITER_DIR", writers_}, {"LC_ALL", ""}, {"LANG", "C"}}), root_);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        return run;
    }
};

TEST_F(TimeoutTest, ALimitIsKeptOrRefused) {
    SeedDemoWriter();
    StartWriter();
    struct Case {
        const char* seconds;
        int exit;
    };
    const Case cases[] = {{"0", 4}, {"1", 4}, {"4", 4}, {"5", 0}, {"3601", 4}};
    std::chrono::milliseconds took{};
    for (const Case& c : cases) {
        const ProcessResult run = Info(c.seconds, took);
        EXPECT_EQ(run.exitCode, c.exit) << c.seconds << ": " << run.out;
        if (c.exit == 4) {
            EXPECT_NE(run.out.find("--timeout"), std::string::npos) << run.out;
        }
    }

    // A writer that never answers: the smallest limit ends the command in about its time and
    // names it.
    SeedDemoWriter("silent");
    daemons_.clear();
    StartWriter(WriterSpec().State("silent").Extra({"--silent", "0x01"}));
    const ProcessResult silent = Info("5", took);
    EXPECT_EQ(silent.exitCode, 3) << silent.out;
    EXPECT_NE(silent.out.find(" 5 s"), std::string::npos) << silent.out;
    EXPECT_LT(took, std::chrono::seconds(9));
}

}  // namespace
}  // namespace e2e
