// Which writer a command talks to, with several attached.
#include "cli_fixture.h"

namespace e2e {
namespace {

class WriterChoiceTest : public CliTest {};

TEST_F(WriterChoiceTest, ListShowsEveryWriterAndWhichOnesEachProgramDrives) {
    StartWriter(WriterSpec().Variant("gang").Name("bench-a").Serial("GANG-A"));
    StartWriter(WriterSpec().Variant("single").Name("bench-b").Serial("ONE-B").State("state-b"));

    for (const auto& [program, usable] :
         {std::pair{"kestrin-cli", "bench-a"}, std::pair{"dovelin-cli", "bench-b"}}) {
        CliOutput list = Cli(program, {"list"});
        EXPECT_EQ(list.exit, 0);
        const auto writers = list.Events("writer");
        ASSERT_EQ(writers.size(), 2u) << list.out;
        for (const auto* writer : writers) {
            const std::string name = writer->at("name").get<std::string>();
            EXPECT_EQ(writer->at("usable").get<bool>(), name == usable) << program << " " << name;
            EXPECT_EQ(writer->at("kind").get<std::string>(), "virtual");
            EXPECT_EQ(writer->at("serial").get<std::string>(),
                      name == "bench-a" ? "GANG-A" : "ONE-B");
        }
        EXPECT_EQ(list.ResultNumber("usable"), 1);
    }
}

TEST_F(WriterChoiceTest, SeveralWritersNeedANameAndTheNamedOneAnswers) {
    StartWriter(WriterSpec().Name("line-1").Serial("SERIAL-1").State("state-1"));
    StartWriter(WriterSpec().Name("line-2").Serial("SERIAL-2").State("state-2"));

    CliOutput open = Kestrin({"info"});
    EXPECT_EQ(open.exit, 4);
    EXPECT_NE(open.ResultText("text").find("line-1"), std::string::npos) << open.out;
    EXPECT_NE(open.ResultText("text").find("line-2"), std::string::npos) << open.out;

    for (const auto& [wanted, serial] :
         {std::pair{"line-2", "SERIAL-2"}, std::pair{"SERIAL-1", "SERIAL-1"}}) {
        CliOutput info = Kestrin({"--writer", wanted, "info"});
        ASSERT_EQ(info.exit, 0) << info.out << info.err;
        const auto events = info.Events("info");
        ASSERT_EQ(events.size(), 1u);
        // The serial number the link reports, not the one in the directory listing.
        EXPECT_EQ(events[0]->at("serial").get<std::string>(), serial);
    }

    EXPECT_EQ(Kestrin({"--writer", "line-3", "info"}).exit, 4);
}

TEST_F(WriterChoiceTest, NoWriterIsALinkFailure) {
    CliOutput info = Kestrin({"info"});
    EXPECT_EQ(info.exit, 3);
    EXPECT_EQ(info.ResultText("status"), "link-failure");
    StartWriter(WriterSpec().Variant("single"));
    EXPECT_EQ(Kestrin({"info"}).exit, 3);  // a single writer is not a gang writer
}

}  // namespace
}  // namespace e2e
