// The link drops after each request frame of each transfer in turn. Every run ends with one
// final record (a link failure, or success once the drop comes after the last frame that
// matters), and neither the writer's stored files nor the files fetched into the session are
// ever left half written: each is as before the transfer or as a complete run leaves it.
#include <gtest/gtest.h>

#include "sim_operations.h"

namespace {

using namespace qeltest::faults;

struct Outcome {
    StoredFiles stored;
    FetchedFiles fetched;
};

// The files before and after a run without faults.
std::pair<Outcome, Outcome> CleanRun(const OperationKind& kind) {
    SimSession sim;
    sim.Prepare(kind);
    Outcome before{StoredFilesOf(sim.writer()), FetchedFilesOf(*sim.session())};
    sim.Start(kind);
    auto records = sim.AwaitEnd(kind);
    EXPECT_FALSE(records.empty());
    if (!records.empty()) {
        EXPECT_EQ(records.back().Err, 0u) << records.back().Text;
    }
    return {before, {StoredFilesOf(sim.writer()), FetchedFilesOf(*sim.session())}};
}

TEST(LinkDropAtEveryFrame, EndsEachTransferAndLeavesNoHalfFile) {
    constexpr uint32_t kMostFrames = 200;  // far beyond the longest transfer here
    for (const OperationKind& kind : TransferKinds()) {
        SCOPED_TRACE(kind.name);
        const auto [before, after] = CleanRun(kind);
        bool completed = false;
        for (uint32_t drop = 1; !completed && drop <= kMostFrames; ++drop) {
            SCOPED_TRACE("link drops after frame " + std::to_string(drop));
            sim::Faults faults;
            faults.dropAfterFrames = drop;
            SimSession sim(FaultSimOptions(faults));
            sim.Prepare(kind);
            sim.Start(kind);
            const auto records = sim.AwaitEnd(kind);
            ASSERT_FALSE(records.empty());
            for (size_t i = 0; i + 1 < records.size(); ++i)
                EXPECT_FALSE(qeltest::IsFinal(records[i]));
            const ProgressRecord& last = records.back();
            completed = last.Err == QelOK;
            if (!completed) {
                EXPECT_TRUE(IsLinkFailure(last.Err)) << last.Err << " " << last.Text;
            }

            const StoredFiles stored = StoredFilesOf(sim.writer());
            EXPECT_TRUE(stored == before.stored || stored == after.stored);
            if (completed) {
                EXPECT_TRUE(stored == after.stored) << "success without the result";
            }
            const FetchedFiles fetched = FetchedFilesOf(*sim.session());
            EXPECT_TRUE(fetched == before.fetched || fetched == after.fetched);
        }
        EXPECT_TRUE(completed) << "never completed within " << kMostFrames << " frames";
    }
}

}  // namespace
