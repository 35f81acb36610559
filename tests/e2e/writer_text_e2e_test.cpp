// Texts that come from the writer reach a person's terminal: control characters and bytes that
// are not UTF-8 must not (an escape sequence could rewrite the screen or hide a result).
#include "cli_fixture.h"

namespace e2e {
namespace {

class WriterTextTest : public CliTest {};

TEST_F(WriterTextTest, ControlCharactersAndBrokenUtf8AreShownAsReplacements) {
    SeedDemoWriter();
    StartWriter(WriterSpec().Extra({"--identity", "Kes\x1b[2J\x07RED\xff\xfe trin"}));
    const ProcessResult run = CliWith("kestrin-cli", {"info"}, {});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const size_t at = run.out.find("RED");
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string line = run.out.substr(0, run.out.find('\n', at)).substr(at - 20);
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    EXPECT_EQ(line.find('\x07'), std::string::npos) << line;
    EXPECT_EQ(line.find('\xff'), std::string::npos) << line;
    EXPECT_NE(line.find("\xEF\xBF\xBD"), std::string::npos) << line;  // U+FFFD
    EXPECT_NE(line.find(" trin"), std::string::npos) << line;
}

}  // namespace
}  // namespace e2e
