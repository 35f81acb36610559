// The serial-number EPV's numbers: how the gang window lays the values out over the sockets,
// which socket would wrap, what a finished run shows and where the next run starts; and the
// single writer's step after each target and its failure message.
#include "serial_epv.h"

#include <gtest/gtest.h>
#include <result_texts.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "single_serial_epv.h"

namespace qelshell {
namespace {

// The settings are armed at address 0x3FF0 with `size` in bytes. SetValue takes the full 64-bit
// start value. The layout shows it split into a high word, SocketSerials[i][0], and a low word,
// SocketSerials[i][1].
SerialSettings Settings(uint8_t size, uint64_t value, bool down) {
    SerialSettings settings;
    settings.set = true;
    settings.address = 0x3FF0;
    settings.size = size;
    settings.SetValue(value);
    settings.down = down;
    return settings;
}

// Every socket is fitted, so each one receives a value and any of them can be reported as
// wrapping.
std::unique_ptr<SessionBlock> AllFitted() {
    auto session = std::make_unique<SessionBlock>();
    for (unsigned i = 0; i < QelSOCKETS; ++i) session->SocketEnabled[i] = 1;
    return session;
}

// The defaulted equality lets EXPECT_EQ compare whole vectors of pairs and print which socket
// differs.
struct Pair {
    uint32_t first, second;
    bool operator==(const Pair&) const = default;
};

std::vector<Pair> SessionPairs(const SessionBlock& session) {
    std::vector<Pair> pairs;
    for (unsigned i = 0; i < QelSOCKETS; ++i)
        pairs.push_back({session.SocketSerials[i][0], session.SocketSerials[i][1]});
    return pairs;
}

// Socket i gets the start value plus or minus i, kept within the size's range. `wraps` names the
// first socket that passes that range's end. Up from FE at size 1, socket 2 gets 0 and wraps. Down
// from 3, socket 4 gets FF. At size 8, the low word carrying into the high word is no wrap. Only
// passing 2^64 is, as in the last case, where socket 2 gets 0.
TEST(SerialEpvLayout, SocketsCountOnFromTheFirstSocketsValueWrappedToTheSize) {
    struct Case {
        const char* name;
        SerialSettings settings;
        std::vector<Pair> expected;
        std::optional<unsigned> wraps;  // 0-based
    };
    const Case cases[] = {
        {"size 1 up from FE",
         Settings(1, 0xFE, false),
         {{0, 0xFE}, {0, 0xFF}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}},
         2},
        {"size 1 down from 3",
         Settings(1, 3, true),
         {{0, 3}, {0, 2}, {0, 1}, {0, 0}, {0, 0xFF}, {0, 0xFE}, {0, 0xFD}, {0, 0xFC}},
         4},
        // The second word is counted; the first follows when the second wraps.
        {"size 8 up across the word",
         Settings(8, 0xFFFFFFFE, false),
         {{0, 0xFFFFFFFE}, {0, 0xFFFFFFFF}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}},
         std::nullopt},
        {"size 8 down across the word",
         Settings(8, 0x100000001, true),
         {{1, 1},
          {1, 0},
          {0, 0xFFFFFFFF},
          {0, 0xFFFFFFFE},
          {0, 0xFFFFFFFD},
          {0, 0xFFFFFFFC},
          {0, 0xFFFFFFFB},
          {0, 0xFFFFFFFA}},
         std::nullopt},
        {"size 8 past the largest value",
         Settings(8, ~uint64_t{0} - 1, false),
         {{0xFFFFFFFF, 0xFFFFFFFE},
          {0xFFFFFFFF, 0xFFFFFFFF},
          {0, 0},
          {0, 1},
          {0, 2},
          {0, 3},
          {0, 4},
          {0, 5}},
         2},
    };
    for (const Case& c : cases) {
        SerialEpvArming arming;
        arming.Arm(c.settings);
        auto session = AllFitted();
        arming.LayOut(*session);
        // The layout also records the start address and the size in bytes in the session.
        EXPECT_EQ(session->SerialStart, 0x3FF0u) << c.name;
        EXPECT_EQ(session->SerialKind, c.settings.size) << c.name;
        EXPECT_EQ(SessionPairs(*session), c.expected) << c.name;
        EXPECT_EQ(arming.FirstWrappingSocket(*session), c.wraps) << c.name;
    }
}

// With only sockets 0 and 1 fitted, they take FE and FF and nothing wraps. Once socket 6 is
// fitted, it is reported, since its value counts on past FF.
TEST(SerialEpvLayout, OnlyFittedSocketsCanWrap) {
    SerialEpvArming arming;
    arming.Arm(Settings(1, 0xFE, false));
    auto session = AllFitted();
    for (unsigned i = 2; i < QelSOCKETS; ++i) session->SocketEnabled[i] = 0;
    EXPECT_EQ(arming.FirstWrappingSocket(*session), std::nullopt);
    session->SocketEnabled[6] = 1;
    EXPECT_EQ(arming.FirstWrappingSocket(*session), 6u);
}

// A finished run as the library leaves it: the laid-out values, and which sockets took part
// and failed.
struct FinishedRun {
    // Socket indexes, 0-based, that took part in the run.
    std::vector<unsigned> active;
    // Sockets, 0-based, whose target failed. Each should also be listed in `active`.
    std::vector<unsigned> failed;
};

// Failed sockets get error code 43. The laid-out values stay as LayOut left them.
std::unique_ptr<SessionBlock> Finished(const SerialEpvArming& arming, const FinishedRun& run) {
    auto session = AllFitted();
    arming.LayOut(*session);
    for (unsigned i : run.active) session->Sockets[i].Active = 1;
    for (unsigned i : run.failed) session->Sockets[i].SocketError = 43;
    return session;
}

// Only sockets that took part get a cell. A failed socket's cell is empty, and its value goes to
// `missing`, followed by a space. The next run starts one step past the last socket that took
// part. Down from 1 with sockets 0 to 2, socket 1 failed: the cells are 01, empty and ff, missing
// is "00 ", and the next start is fe. Upper texts appear only at size 8.
TEST(SerialEpvResults, EachSocketShowsItsValueFailedOnesAreMissingAndTheNextRunFollowsTheLast) {
    struct Case {
        const char* name;
        SerialSettings settings;
        FinishedRun run;
        std::vector<std::pair<std::string, std::string>> cells;  // of the active sockets
        std::string missing;
        std::string nextData;  // the group's data field afterwards
    };
    const Case cases[] = {
        {"size 1, all eight",
         Settings(1, 0xFE, false),
         {{0, 1, 2, 3, 4, 5, 6, 7}, {}},
         {{"", "fe"},
          {"", "ff"},
          {"", "00"},
          {"", "01"},
          {"", "02"},
          {"", "03"},
          {"", "04"},
          {"", "05"}},
         "",
         "06"},
        {"size 1 down, socket 2 failed",
         Settings(1, 1, true),
         {{0, 1, 2}, {1}},
         {{"", "01"}, {"", ""}, {"", "ff"}},
         "00 ",
         "fe"},
        {"size 8, all eight",
         Settings(8, 0xFFFFFFFE, false),
         {{0, 1, 2, 3, 4, 5, 6, 7}, {}},
         {{"00000000", "fffffffe"},
          {"00000000", "ffffffff"},
          {"00000001", "00000000"},
          {"00000001", "00000001"},
          {"00000001", "00000002"},
          {"00000001", "00000003"},
          {"00000001", "00000004"},
          {"00000001", "00000005"}},
         "",
         "0000000100000006"},
        // The next run starts after the last socket that took part, not after socket 8.
        {"size 8, sockets 1 and 3, socket 3 failed",
         Settings(8, 0x1FFFFFFFF, false),
         {{0, 2}, {2}},
         {{"00000001", "ffffffff"}, {"", ""}},
         "0000000200000001 ",
         "0000000200000002"},
    };
    for (const Case& c : cases) {
        SerialEpvArming arming;
        arming.Arm(c.settings);
        auto session = Finished(arming, c.run);
        const SerialRunResults results = arming.TakeResults(*session);
        // c.cells lists only the active sockets, so `shown` walks it in socket order as active
        // sockets are met.
        size_t shown = 0;
        for (unsigned i = 0; i < QelSOCKETS; ++i) {
            const bool active =
                std::find(c.run.active.begin(), c.run.active.end(), i) != c.run.active.end();
            ASSERT_EQ(results.cells[i].has_value(), active) << c.name << " socket " << i + 1;
            if (!active) continue;
            EXPECT_EQ(results.cells[i]->upper, c.cells[shown].first) << c.name << " " << i + 1;
            EXPECT_EQ(results.cells[i]->lower, c.cells[shown].second) << c.name << " " << i + 1;
            ++shown;
        }
        EXPECT_EQ(results.missing, c.missing) << c.name;
        EXPECT_EQ(arming.GroupTexts().data, c.nextData) << c.name;
    }
}

// When no socket took part, the stored start value stays at 0x10 instead of moving on.
TEST(SerialEpvResults, ARunNoSocketTookPartInKeepsTheStartValue) {
    SerialEpvArming arming;
    arming.Arm(Settings(4, 0x10, false));
    auto session = Finished(arming, {});
    const SerialRunResults results = arming.TakeResults(*session);
    EXPECT_TRUE(results.missing.empty());
    EXPECT_EQ(arming.Settings().Value(), 0x10u);
}

// Armed texts are lower-case hex. The address is unpadded, and the data is padded to two digits
// per byte, so 0xAB at size 2 reads "00ab". Counting down shows as "-1". Disarming blanks every
// text.
TEST(SerialEpvGroup, ShowsTheArmedSettingsAndNothingWhenDisarmed) {
    SerialEpvArming arming;
    arming.Arm(Settings(2, 0xAB, true));
    const SerialGroupTexts armed = arming.GroupTexts();
    EXPECT_TRUE(armed.armed);
    EXPECT_EQ(armed.address, "3ff0");
    EXPECT_EQ(armed.size, "2");
    EXPECT_EQ(armed.data, "00ab");
    EXPECT_EQ(armed.algorithm, "-1");
    arming.Disarm();
    const SerialGroupTexts off = arming.GroupTexts();
    EXPECT_FALSE(off.armed);
    EXPECT_TRUE(off.address.empty() && off.size.empty() && off.data.empty() &&
                off.algorithm.empty());
    // The settings stay for the dialog's next opening.
    EXPECT_EQ(arming.Settings().Value(), 0xABu);
}

// The question carries the socket number and the value text exactly as passed, in either language.
TEST(SerialEpvWrap, TheQuestionNamesTheSocketAndTheValue) {
    const std::string english = SerialWrapQuestion(3, "00", Language::English);
    EXPECT_NE(english.find("Socket 3 would write 00"), std::string::npos) << english;
    const std::string japanese = SerialWrapQuestion(3, "00", Language::Japanese);
    EXPECT_NE(japanese.find("ソケット 3 に 00"), std::string::npos) << japanese;
}

// One step adds or subtracts one within 8 × size bits. 0xFF up at size 1 becomes 0, and 0 down at
// size 2 becomes 0xFFFF. 0x7F up becomes 0x80, with no sign effect.
TEST(SingleSerialStep, CountsOnAndWrapsToTheSize) {
    struct Case {
        uint32_t value;
        uint8_t size;
        bool down;
        uint32_t next;
    };
    const Case cases[] = {
        {0xFF, 1, false, 0},  {0, 1, true, 0xFF},        {0x7F, 1, false, 0x80},
        {0, 2, true, 0xFFFF}, {0xFFFF, 2, false, 0},     {0x1234, 2, true, 0x1233},
        {0, 4, true, ~0u},    {0xFFFFFFFF, 4, false, 0}, {0x12345678, 4, false, 0x12345679},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextSingleSerial(c.value, c.size, c.down), c.next)
            << std::hex << c.value << " size " << int(c.size) << (c.down ? " -1" : " +1");
    }
}

// For code 0x2B, the record's own text is kept with its trailing spaces and followed by the code
// in lower-case hex. Code 40 replaces that text with the library's status text for 40, chosen by
// language, so English and Japanese differ.
TEST(SingleSerialFailure, ATargetThatIsNotBlankShowsItsTextAloneOthersTheTextWithTheCode) {
    qel::commands::Record record;
    record.text = "Verify error  ";
    record.err = 0x2B;
    EXPECT_EQ(SingleSerialFailureText(record, Language::English),
              "Verify error   [Error Code : 2b]");
    record.err = 40;
    EXPECT_EQ(SingleSerialFailureText(record, Language::English),
              qel::messages::TargetStatusText(40, true));
    EXPECT_EQ(SingleSerialFailureText(record, Language::Japanese),
              qel::messages::TargetStatusText(40, false));
    EXPECT_NE(SingleSerialFailureText(record, Language::English),
              SingleSerialFailureText(record, Language::Japanese));
}

}  // namespace
}  // namespace qelshell
