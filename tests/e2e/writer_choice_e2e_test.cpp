// Which writer a command talks to, with several attached.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "cli_fixture.h"

namespace e2e {
namespace {

// Tests get StartWriter, the Cli and Kestrin runners, daemons_, and the writers_ socket directory
// from CliTest.
class WriterChoiceTest : public CliTest {};

TEST_F(WriterChoiceTest, ListShowsEveryWriterAndWhichOnesEachProgramDrives) {
    StartWriter(WriterSpec().Variant("gang").Name("bench-a").Serial("GANG-A"));
    StartWriter(WriterSpec().Variant("single").Name("bench-b").Serial("ONE-B").State("state-b"));

    // Each program is paired with the one writer it should mark usable: kestrin-cli gets the gang
    // writer bench-a and dovelin-cli the single writer bench-b. Both programs still list both
    // writers.
    for (const auto& [program, usable] :
         {std::pair{"kestrin-cli", "bench-a"}, std::pair{"dovelin-cli", "bench-b"}}) {
        CliOutput list = Cli(program, {"list"});
        EXPECT_EQ(list.exit, 0);
        const auto writers = list.Events("writer");
        // The assertion stops this program's checks if the count is off, so the loop below never
        // reads a missing writer.
        ASSERT_EQ(writers.size(), 2u) << list.out;
        for (const auto* writer : writers) {
            const std::string name = writer->at("name").get<std::string>();
            // usable is true only for the paired name, so a program that marks every writer usable
            // fails this check.
            EXPECT_EQ(writer->at("usable").get<bool>(), name == usable) << program << " " << name;
            EXPECT_EQ(writer->at("kind").get<std::string>(), "virtual");
            EXPECT_EQ(writer->at("serial").get<std::string>(),
                      name == "bench-a" ? "GANG-A" : "ONE-B");
        }
        // The result's usable count must be 1 for each program.
        EXPECT_EQ(list.ResultNumber("usable"), 1);
    }
}

TEST_F(WriterChoiceTest, SeveralWritersNeedANameAndTheNamedOneAnswers) {
    StartWriter(WriterSpec().Name("line-1").Serial("SERIAL-1").State("state-1"));
    StartWriter(WriterSpec().Name("line-2").Serial("SERIAL-2").State("state-2"));

    // With two writers and no --writer, info exits 4, and its text names both writers so the user
    // can pick one.
    CliOutput open = Kestrin({"info"});
    EXPECT_EQ(open.exit, 4);
    EXPECT_NE(open.ResultText("text").find("line-1"), std::string::npos) << open.out;
    EXPECT_NE(open.ResultText("text").find("line-2"), std::string::npos) << open.out;

    // --writer works with a name ("line-2") or a serial ("SERIAL-1"), and either way the reported
    // serial must match the chosen writer.
    for (const auto& [wanted, serial] :
         {std::pair{"line-2", "SERIAL-2"}, std::pair{"SERIAL-1", "SERIAL-1"}}) {
        CliOutput info = Kestrin({"--writer", wanted, "info"});
        ASSERT_EQ(info.exit, 0) << info.out << info.err;
        const auto events = info.Events("info");
        ASSERT_EQ(events.size(), 1u);
        // The serial number the link reports, not the one in the directory listing.
        EXPECT_EQ(events[0]->at("serial").get<std::string>(), serial);
    }

    // A name that matches no writer gets the same exit 4 as the ambiguous case.
    EXPECT_EQ(Kestrin({"--writer", "line-3", "info"}).exit, 4);
}

TEST_F(WriterChoiceTest, NoWriterIsALinkFailure) {
    // With no writer started at all, info exits 3 with status link-failure.
    CliOutput info = Kestrin({"info"});
    EXPECT_EQ(info.exit, 3);
    EXPECT_EQ(info.ResultText("status"), "link-failure");
    StartWriter(WriterSpec().Variant("single"));
    EXPECT_EQ(Kestrin({"info"}).exit, 3);  // a single writer is not a gang writer
}

TEST_F(WriterChoiceTest, AWriterWhoseDaemonDiedIsNeitherListedNorAmbiguous) {
    StartWriter(WriterSpec().Name("alive").Serial("S-ALIVE").State("state-1"));
    StartWriter(WriterSpec().Name("dead").Serial("S-DEAD").State("state-2"));
    // This kills the daemon started last ("dead") while its socket file stays, so the listing has
    // to tell a stale socket from a live one.
    daemons_.back()->Kill();
    ASSERT_TRUE(std::filesystem::exists(writers_ + "/dead.sock")) << "a killed daemon's files stay";

    CliOutput list = Kestrin({"list"});
    EXPECT_EQ(list.exit, 0);
    const auto writers = list.Events("writer");
    ASSERT_EQ(writers.size(), 1u) << list.out;
    EXPECT_EQ(writers[0]->at("name").get<std::string>(), "alive");

    // Only one live writer is left, so an unnamed info is not ambiguous and reaches "alive".
    CliOutput info = Kestrin({"info"});
    ASSERT_EQ(info.exit, 0) << info.out << info.err;
    EXPECT_EQ(info.Events("info").at(0)->at("serial").get<std::string>(), "S-ALIVE");

    // Started again under its name, the writer replaces what its dead predecessor left. (Its
    // socket file is there already: wait until the listing shows the writer again.)
    StartWriter(WriterSpec().Name("dead").Serial("S-AGAIN").State("state-2"));
    // Polls up to 100 times at 50 ms, about 5 s in all, so a slow restart ends the wait instead of
    // hanging.
    for (int i = 0; i < 100 && Kestrin({"list"}).Events("writer").size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CliOutput again = Kestrin({"--writer", "dead", "info"});
    ASSERT_EQ(again.exit, 0) << again.out << again.err;
    EXPECT_EQ(again.Events("info").at(0)->at("serial").get<std::string>(), "S-AGAIN");
}

// A client of the writer's socket that is not a program on the library.
class RawClient {
  public:
    // The path is cut to fit sun_path minus one byte, so the zeroed address keeps its terminator.
    // If socket fails, connect on -1 fails too, and connected() reports false.
    explicit RawClient(const std::string& socket) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }

  private:
    int fd_;
    bool connected_ = false;
};

// The writer is held busy through an unnamed and then a named choice. Both must fail within 10 s
// with exit 3, code 141, and the in-use text.
TEST_F(WriterChoiceTest, AWriterInUseByAnotherProgramIsReportedAtOnce) {
    StartWriter(WriterSpec().Name("busy").Serial("S-BUSY"));
    for (const bool named : {false, true}) {
        // other is destroyed at the end of each pass, which closes its connection. After the loop
        // the writer is free, so the last info succeeds.
        RawClient other(writers_ + "/busy.sock");
        ASSERT_TRUE(other.connected());
        // Served first: the writer takes the first client and turns the next one away.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto started = std::chrono::steady_clock::now();
        CliOutput info = named ? Kestrin({"--writer", "busy", "info"}) : Kestrin({"info"});
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(info.exit, 3) << info.out;
        EXPECT_EQ(info.ResultNumber("code"), 141) << info.out;
        EXPECT_NE(info.ResultText("text").find("in use by another program"), std::string::npos)
            << info.out;
    }
    CliOutput free = Kestrin({"info"});
    EXPECT_EQ(free.exit, 0) << free.out << free.err;
}

}  // namespace
}  // namespace e2e
