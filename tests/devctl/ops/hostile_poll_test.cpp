// The progress poll against answers a writer should never give: each ends with a clear record
// and no read or write outside the session's fields.
#include <gtest/gtest.h>

#include <cstring>

#include "devctl/variant.h"
#include "frame/frame.h"
#include "support/scripted_port.h"
#include "support/session_fixture.h"

namespace {

using qeltest::Bytes;
using qeltest::ScriptedPort;

// Wraps the frame builder so each scripted reply has the same framing as a real writer answer.
Bytes Frame(uint8_t head, const Bytes& payload) {
    return qel::frame::Build(head, payload);
}

// Poll payload: count, finished flag, running command, security, status, checksum, pad, signature.
Bytes PollPayload(uint32_t count, bool finished, uint8_t command, uint16_t status,
                  size_t signatureBytes) {
    // The fixed part is 13 bytes: a big-endian count (count 0x1000 gives 00 00 10 00), the
    // finished byte, the command byte, 6, a big-endian status, checksum 0x12 0x34 and two zero
    // bytes.
    Bytes p = {uint8_t(count >> 24),
               uint8_t(count >> 16),
               uint8_t(count >> 8),
               uint8_t(count),
               uint8_t(finished),
               command,
               6,
               uint8_t(status >> 8),
               uint8_t(status),
               0x12,
               0x34,
               0,
               0};
    // Signature bytes count up from 0xC0, so 17 bytes run 0xC0..0xD0; the byte wraps past 0xFF if
    // more than 64 are asked for.
    for (size_t i = 0; i < signatureBytes; ++i) p.push_back(uint8_t(0xC0 + i));
    return p;
}

// name labels the failure output and the generated test name, answer queues the poll's replies on
// the port, and expectedErr is the Err the last record must carry.
struct HostileCase {
    const char* name;
    std::function<void(ScriptedPort&)> answer;  // the poll's answer(s)
    uint32_t expectedErr;
};

class HostilePoll : public ::testing::TestWithParam<HostileCase> {};

// The poll only makes sense inside a running operation, so the test first starts a blank check and
// consumes its start record before scripting the hostile answer.
TEST_P(HostilePoll, EndsWithAClearRecord) {
    const HostileCase& c = GetParam();
    auto port = std::make_shared<ScriptedPort>();
    qeltest::SessionFixture fixture;
    // The opener hands the device the shared scripted port, so every read the session makes during
    // the poll comes from the queued replies.
    fixture.driver().AddDevice(std::string(qel::kTraits.writerDescription), "",
                               ScriptedPort::Opener(port));
    SessionBlock* s = fixture.session();
    ASSERT_EQ(fixture.Reset().Err, 0u);
    // Range 0..0x1000 in the setting image; only socket 1 takes part.
    s->SettingImage[213] = 0x10;
    s->SocketEnabled[0] = 1;
    // The gang writer is answered a button mask and then a blank answer with seven more bytes; the
    // single writer gets a one-byte blank answer.
    if constexpr (qel::kGang) {
        port->Reply(Frame(CMD_BUTTON_MASK, {1}));
        port->Reply(Frame(CMD_BLANK, {1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    } else {
        port->Reply(Frame(CMD_BLANK, {1}));
    }
    QelFlshBlnk(s, 0);
    auto start = fixture.Next();
    ASSERT_TRUE(start);
    // The start record carries Val 2 before any poll has been answered.
    ASSERT_EQ(start->Val, 2u);

    // The answer is queued only after the start has used its replies, so the poll reads it first.
    c.answer(*port);
    QelProgress(s, 0);
    // Records are gathered until a final one; the test asserts on the last of them.
    auto records = fixture.UntilFinal();
    ASSERT_FALSE(records.empty()) << c.name;
    EXPECT_TRUE(qeltest::IsFinal(records.back())) << c.name;
    const uint32_t expected = c.expectedErr;
    EXPECT_EQ(records.back().Err, expected) << c.name;
}

const HostileCase kCases[] = {
    {"unknown running command",
     [](ScriptedPort& p) { p.Reply(Frame(CMD_PROGRESS, PollPayload(10, false, 0x40, 0, 17))); },
     QelERR_SHORT_READ},
    {"silence", [](ScriptedPort& p) { p.ReplySilence(); }, QelERR_SHORT_READ},
    {"length beyond any answer",
     [](ScriptedPort& p) {
         // The reply is assembled by hand instead of through Frame, so its length bytes are 0xFF
         // 0xF0 while only 300 bytes are sent.
         Bytes huge = {CMD_PROGRESS, 0xFF, 0xF0};
         huge.resize(300, 0);
         p.Reply(huge);
     },
     QelERR_SHORT_READ},
    {"too short for its fields",
     [](ScriptedPort& p) {
         // Three bytes are fewer than the 13-byte fixed part that PollPayload lays out.
         p.Reply(Frame(CMD_PROGRESS, {0, 0, 0}));
     },
     QelERR_SHORT_READ},
    {"status above the target codes",
     [](ScriptedPort& p) { p.Reply(Frame(CMD_PROGRESS, PollPayload(0, true, 0x22, 0x1234, 0))); },
     qel::kGang ? QelERR_SHORT_READ : 0x1234u},
    {"signature longer than the field",
     [](ScriptedPort& p) { p.Reply(Frame(CMD_PROGRESS, PollPayload(0x1000, true, 0x29, 0, 50))); },
     0},
    {"count far beyond the range",
     [](ScriptedPort& p) {
         // The count reads as 0xFFFFFFFF, far past the 0x1000 range set in the setting image; the
         // queued button mask reply follows it.
         p.Reply(Frame(CMD_PROGRESS, PollPayload(0xFFFFFFFF, true, 0x22, 0, 17)));
         p.Reply(Frame(CMD_BUTTON_MASK, {1}));
     },
     0},
    {"finished but counting short, repeatedly",
     [](ScriptedPort& p) {
         // Three finished polls each report count 5 of the 0x1000 range; the case still expects
         // Err 0.
         for (int i = 0; i < 3; ++i)
             p.Reply(Frame(CMD_PROGRESS, PollPayload(5, true, 0x22, 0, 17)));
         p.Reply(Frame(CMD_BUTTON_MASK, {1}));
     },
     0},
};

// Test names may hold only letters, digits and underscores, so other characters become '_': "too
// short for its fields" becomes "too_short_for_its_fields".
INSTANTIATE_TEST_SUITE_P(Table, HostilePoll, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
