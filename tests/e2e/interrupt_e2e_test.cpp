// SIGINT and SIGTERM during a long device operation, and the next program meeting a writer that
// is still busy with it.
#include <signal.h>

#include "cli_fixture.h"

namespace e2e {
namespace {

class InterruptTest : public CliTest {};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(InterruptTest, ASignalEndsWithAResultAndTheNextCommandWaitsForTheBusyWriter) {
    SeedDemoWriter();
    // Slow enough that the EPV still runs when the signal comes and when the next commands start.
    StartWriter(WriterSpec().Speed("0.02"));
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        CliOutput stopped = CliSignalled("kestrin-cli", {"epv"}, signal, "\"progress\"");
        EXPECT_EQ(stopped.exit, 3) << stopped.out << stopped.err;
        EXPECT_EQ(stopped.Events("failure").size(), 1u) << stopped.out;
        EXPECT_TRUE(Has(stopped.ResultText("text"), "completes the running operation"))
            << stopped.out;

        // Refused with 28 and too little time to wait: the text says why.
        CliOutput impatient = Kestrin({"--timeout", "5", "epv"});
        EXPECT_EQ(impatient.exit, 2) << impatient.out;
        EXPECT_EQ(impatient.ResultNumber("code"), 28) << impatient.out;
        EXPECT_TRUE(Has(impatient.ResultText("text"), "still busy")) << impatient.out;

        // Within its time limit the command waits for the writer, says so, and then runs.
        CliOutput patient = Kestrin({"signature"});
        EXPECT_EQ(patient.exit, 0) << patient.out;
        ASSERT_FALSE(patient.Events("note").empty()) << patient.out;
        EXPECT_TRUE(Has(patient.Events("note")[0]->at("text").get<std::string>(), "still busy"));
        EXPECT_EQ(patient.Sockets().size(), 8u);
    }
}

}  // namespace
}  // namespace e2e
