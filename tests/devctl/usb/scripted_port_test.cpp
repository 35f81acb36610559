// The scripted port that frame-layer tests stand on: one script step per request.
#include "support/scripted_port.h"

#include <gtest/gtest.h>

namespace {

using qeltest::Bytes;
using qeltest::ScriptedPort;

// Thin helpers: one Write call, and one Read into a buffer of the requested size that is cut back
// to what arrived. A short read therefore shows up as a shorter vector.
bool WriteAll(ScriptedPort& port, const Bytes& bytes, size_t& written) {
    return port.Write(bytes, written);
}

Bytes ReadUpTo(ScriptedPort& port, size_t count, bool& ok) {
    Bytes buffer(count);
    size_t got = 0;
    ok = port.Read(buffer, got);
    buffer.resize(got);
    return buffer;
}

// Each write uses up one script step. The six-byte reply can be read in two pieces. The two-byte
// reply returns short at once with ok true. Silence gives zero bytes and is still ok.
TEST(ScriptedPort, AnswersEachRequestWithItsStep) {
    ScriptedPort port;
    port.Reply({1, 2, 3, 4, 5, 6});
    port.Reply({7, 8});  // short
    port.ReplySilence();

    size_t written = 0;
    bool ok = false;
    ASSERT_TRUE(WriteAll(port, {0x01, 0x00, 0x00, 0x11, 0x22}, written));
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(ReadUpTo(port, 3, ok), (Bytes{1, 2, 3}));  // header first,
    EXPECT_EQ(ReadUpTo(port, 3, ok), (Bytes{4, 5, 6}));  // then the rest
    EXPECT_TRUE(ok);

    ASSERT_TRUE(WriteAll(port, {0x0E}, written));
    EXPECT_EQ(ReadUpTo(port, 6, ok), (Bytes{7, 8}));  // a short count, at once
    EXPECT_TRUE(ok);

    ASSERT_TRUE(WriteAll(port, {0x0F}, written));
    EXPECT_EQ(ReadUpTo(port, 5, ok), Bytes{});
    EXPECT_TRUE(ok);

    // Writes() keeps each request as its own frame, in order, and all three steps are used up.
    EXPECT_EQ(port.Writes(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x11, 0x22}, {0x0E}, {0x0F}}));
    EXPECT_EQ(port.StepsLeft(), 0u);
}

// FailWrite returns false with written 0 and queues nothing to read. ShortWrite(2, {9}) accepts 2
// of the 3 bytes and then replies 9. FailRead({5, 6}) makes the first read fail with no bytes, and
// the next read gets 5 and 6.
TEST(ScriptedPort, InjectsWriteAndReadFaults) {
    ScriptedPort port;
    port.FailWrite();
    port.ShortWrite(2, {9});
    port.FailRead({5, 6});

    size_t written = 99;
    bool ok = true;
    EXPECT_FALSE(WriteAll(port, {1, 2, 3}, written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(port.ReadableBytes(), 0u);

    EXPECT_TRUE(WriteAll(port, {1, 2, 3}, written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(ReadUpTo(port, 1, ok), Bytes{9});

    EXPECT_TRUE(WriteAll(port, {4}, written));
    EXPECT_EQ(ReadUpTo(port, 2, ok), Bytes{});
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadUpTo(port, 2, ok), (Bytes{5, 6}));
    EXPECT_TRUE(ok);

    // Written() joins only the accepted bytes: 1 and 2 from the short write, then 4. The failed
    // write adds nothing, yet all three write calls are counted.
    EXPECT_EQ(port.Written(), (Bytes{1, 2, 4}));
    EXPECT_EQ(port.WriteCalls(), 3u);
    EXPECT_EQ(port.ReadCalls(), 3u);
}

// Fed bytes need no preceding write. Asking for 4 bytes returns only the 2 that were fed.
TEST(ScriptedPort, FedBytesAreReadableWithoutARequest) {
    ScriptedPort port;
    const Bytes fed = {0xA5, 0x5A};
    port.Feed(fed);
    bool ok = false;
    EXPECT_EQ(ReadUpTo(port, 4, ok), fed);
    EXPECT_TRUE(ok);
}

// Opener hands out views that share one script. OpenPorts() counts live views and Opens() counts
// every open. A write through a view reaches the shared script, and its reply stays readable after
// the view is gone.
TEST(ScriptedPort, OpenerHandsOutPortsOverTheSameScript) {
    auto port = std::make_shared<ScriptedPort>();
    port->Reply({0x01});
    auto open = ScriptedPort::Opener(port);
    {
        auto view = open();
        size_t written = 0;
        ASSERT_TRUE(view->Write(Bytes{0x16}, written));
        EXPECT_EQ(port->OpenPorts(), 1u);
    }
    EXPECT_EQ(port->Opens(), 1u);
    EXPECT_EQ(port->OpenPorts(), 0u);
    EXPECT_EQ(port->Written(), Bytes{0x16});
    EXPECT_EQ(port->ReadableBytes(), 1u);
}

}  // namespace
