/*
 * Checks the frame layer of the writer link: the CRC, frame building, sending and reading over a
 * scripted port, and the request-answer exchange on a session. The frames in these checks are laid
 * out as a head byte, a two-byte length with the high byte first, the payload, and a CRC over
 * everything before it stored low byte first. The ScriptedPort replays queued faults and replies
 * in the order they were queued. Each port call in a test therefore consumes the next scripted
 * step.
 */
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "session/exchange.h"
#include "session/session_internals.h"
#include "support/scripted_port.h"

namespace {

using qeltest::Bytes;
using qeltest::ScriptedPort;

TEST(Crc16, KermitCheckValue) {
    std::string_view text = "123456789";
    // 0x2189 is the published check value of CRC-16/KERMIT for the ASCII digits 1 to 9.
    EXPECT_EQ(qel::frame::Crc16({reinterpret_cast<const uint8_t*>(text.data()), text.size()}),
              0x2189);
}

TEST(FrameBuild, RequestsOfTheProtocol) {
    struct Case {
        uint8_t head;
        Bytes payload;
        Bytes expected;
    };
    const Case cases[] = {
        {CMD_BLANK, {}, {0x22, 0x00, 0x00, 0x83, 0xB6}},
        {CMD_NEXT, {}, {0x0E, 0x00, 0x00, 0x1B, 0x10}},
    };
    for (const Case& c : cases) EXPECT_EQ(qel::frame::Build(c.head, c.payload), c.expected);

    // A one-byte payload: the progress poll of socket 3.
    Bytes poll = qel::frame::Build(CMD_PROGRESS, Bytes{3});
    // 6 bytes: 1 head, 2 length, 1 payload and 2 CRC.
    ASSERT_EQ(poll.size(), 6u);
    EXPECT_EQ(Bytes(poll.begin(), poll.begin() + 4), (Bytes{0x20, 0x00, 0x01, 0x03}));
    uint16_t crc = qel::frame::Crc16(std::span(poll).first(4));
    EXPECT_EQ(poll[4], crc & 0xFF);
    EXPECT_EQ(poll[5], crc >> 8);

    // A data frame: length bytes 02 00, the CRC covers 515 bytes.
    Bytes block(512, 0xA5);
    Bytes data = qel::frame::Build(CMD_DATA_IMAGE, block);
    // 517 = 3 header bytes + 512 payload + 2 CRC; the length 512 appears as 02 00, high byte
    // first.
    ASSERT_EQ(data.size(), 517u);
    EXPECT_EQ(data[1], 0x02);
    EXPECT_EQ(data[2], 0x00);
    crc = qel::frame::Crc16(std::span(data).first(515));
    EXPECT_EQ(data[515] | data[516] << 8, crc);
}

TEST(FrameIo, LinkFailureCodes) {
    // The four scripted steps are consumed in order: the first and second Send hit the write
    // faults, the third Send succeeds, and the following reads meet the read fault and then the
    // two-byte reply.
    auto port = std::make_shared<ScriptedPort>();
    port->FailWrite();
    port->ShortWrite(2);
    port->FailRead();
    port->Reply({0x01, 0x00});  // short answer
    const Bytes request = qel::frame::Build(CMD_BLANK);
    uint8_t answer[6];

    EXPECT_EQ(qel::frame::Send(port.get(), request), QelERR_LINK_CLOSED);
    EXPECT_EQ(qel::frame::Send(port.get(), request), QelERR_SHORT_WRITE);
    EXPECT_EQ(qel::frame::Send(port.get(), request), QelOK);
    EXPECT_EQ(qel::frame::Read(port.get(), answer), QelERR_READ_FAILED);
    EXPECT_EQ(qel::frame::Send(port.get(), request), QelOK);
    EXPECT_EQ(qel::frame::Read(port.get(), answer), QelERR_SHORT_READ);
    EXPECT_EQ(qel::frame::Send(nullptr, request), QelERR_LINK_CLOSED);
}

TEST(FrameIo, VariableAnswerNeverRunsPastTheBuffer) {
    auto port = std::make_shared<ScriptedPort>();
    // Length field 0x4000 against a 64-byte buffer: refused after the header.
    Bytes huge = {0x20, 0x40, 0x00};
    // 200 bytes queued, of which the 3-byte header is the only part ReadVariable may consume
    // before refusing; 200 - 3 = 197 stay readable.
    huge.resize(200, 0x55);
    port->Reply(huge);
    port->Reply({0x20, 0x00, 0x02, 0xAA, 0xBB, 0x01, 0x02});

    uint8_t buffer[64];
    size_t size = 99;
    // A write precedes each read here, just as Send precedes Read in the link test.
    port->Write(Bytes{0}, size);
    EXPECT_EQ(qel::frame::ReadVariable(port.get(), buffer, size), QelERR_SHORT_READ);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(port->ReadableBytes(), 197u);  // only the header was taken

    ScriptedPort fresh;
    fresh.Reply({0x20, 0x00, 0x02, 0xAA, 0xBB, 0x01, 0x02});
    fresh.Write(Bytes{0}, size);
    EXPECT_EQ(qel::frame::ReadVariable(&fresh, buffer, size), QelOK);
    // 7 = 3 header bytes + 2 payload bytes + 2 CRC bytes.
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(qel::frame::PayloadLength(std::span(buffer, size)), 2);
}

TEST(Exchange, ShortAnswerLeavesWriterResult) {
    auto session = std::make_unique<SessionBlock>();
    auto internals = std::make_unique<QelSessionInternals>();
    // The session only points at its internals, while the internals own the port; the raw script
    // pointer is kept because ownership of the port moves into link.
    session->Internals = internals.get();
    auto port = std::make_unique<ScriptedPort>();
    ScriptedPort* script = port.get();
    internals->link = std::move(port);

    // A whole six-byte answer with a one-byte payload of 0x1A (26) is stored in WriterResult, and
    // the exchange itself still reports success.
    script->Reply({0x01, 0x00, 0x01, 0x1A, 0x00, 0x00});  // refusal 26
    script->Reply({0x01, 0x00, 0x01});                    // cut short
    uint8_t answer[6];
    EXPECT_EQ(qel::frame::RequestFixed(*session, CMD_BLANK, {}, answer), QelOK);
    EXPECT_EQ(session->WriterResult, 26);
    // A truncated answer fails the read and leaves WriterResult at the value of the previous
    // exchange.
    EXPECT_EQ(qel::frame::RequestFixed(*session, CMD_BLANK, {}, answer), QelERR_SHORT_READ);
    EXPECT_EQ(session->WriterResult, 26);
    // The request sent is the same empty-payload frame that FrameBuild expects for CMD_BLANK.
    EXPECT_EQ(script->Writes()[0], (Bytes{0x22, 0x00, 0x00, 0x83, 0xB6}));
}

TEST(Exchange, ErrorItemIsRecognisedByItsLength) {
    const Bytes error = {0x0E, 0x00, 0x01, 0x23, 0x00, 0x00};
    const Bytes data = {0x0E, 0x00, 0x02, 0x23, 0x01, 0x00, 0x00};
    // An item with payload length 1 is an error item; the same head with length 2 is data.
    EXPECT_TRUE(qel::frame::IsErrorItem(error));
    EXPECT_FALSE(qel::frame::IsErrorItem(data));
    EXPECT_EQ(qel::frame::PayloadByte(error, 0), 0x23);
    EXPECT_EQ(qel::frame::PayloadByte(error, 5), 0);  // out of the frame: 0, not a read past it
}

}  // namespace
