/*
 * Checks the writer's framing and checksums: how request frames are encoded, the checksum
 * functions against known values, how RequestParser cuts a byte stream into requests, and that
 * DecodeFrame accepts exactly one frame. A frame is a head byte, a big-endian 16-bit payload
 * length, the payload, and a CRC-16/Kermit over all of those, stored low byte first. The parser
 * tests are table-driven. Each ParseCase feeds its stream in one piece, takes the listed requests
 * in order, and then expects nothing more and a given count of buffered bytes.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

#include "sim/checksums.h"
#include "sim_fixture.h"

namespace {

using simtest::Bytes;

TEST(FrameCodec, CrcCheckValueAndKnownRequests) {
    std::string_view check = "123456789";
    // 0x2189 is the standard CRC-16/Kermit check value for the ASCII text 123456789.
    EXPECT_EQ(
        sim::Crc16Kermit(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())),
        0x2189);
    EXPECT_EQ(sim::EncodeFrame(CMD_BLANK, {}), (Bytes{0x22, 0x00, 0x00, 0x83, 0xB6}));
    EXPECT_EQ(sim::EncodeFrame(CMD_NEXT, {}), (Bytes{0x0E, 0x00, 0x00, 0x1B, 0x10}));
}

TEST(FrameCodec, OtherChecksumsOfTheWriter) {
    std::string_view check = "123456789";
    std::span bytes(reinterpret_cast<const uint8_t*>(check.data()), check.size());
    // The standard CRC-32/BZIP2 check value for the same text.
    EXPECT_EQ(sim::Crc32Bzip2(bytes), 0xFC891918u);
    const uint8_t sum[] = {0x01, 0x02, 0xFF};
    // 1 + 2 + 255 = 0x102, and the result is its negation in 16 bits, 0xFEFE.
    EXPECT_EQ(sim::NegatedSum16(sum), uint16_t(0 - 0x102));
}

TEST(FrameCodec, DataFrameCarriesLengthAndCrcOver515Bytes) {
    Bytes payload(512, 0x5A);
    Bytes frame = sim::EncodeFrame(CMD_DATA_PRM, payload);
    // 512 payload bytes plus head, two length bytes and two CRC bytes make 517. The length 512 =
    // 0x0200 is stored high byte first, and the CRC over the first 515 bytes is stored low byte
    // first.
    ASSERT_EQ(frame.size(), 517u);
    EXPECT_EQ(frame[1], 0x02);
    EXPECT_EQ(frame[2], 0x00);
    uint16_t crc = sim::Crc16Kermit(std::span(frame).first(515));
    EXPECT_EQ(frame[515], uint8_t(crc));
    EXPECT_EQ(frame[516], uint8_t(crc >> 8));
}

// One table row. variant decides whether a bare progress byte is a whole request, and leftOver is
// what Buffered must report once every listed request has been taken.
struct ParseCase {
    const char* what;
    sim::Variant variant;
    Bytes stream;
    // Expected requests: head, payload size, crc ok, garbage.
    std::vector<std::tuple<uint8_t, size_t, bool, bool>> requests;
    size_t leftOver;
};

// Keeps test names readable and stable.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.what;
}

// Flipping all bits of the last byte, the CRC's high byte, breaks the CRC check but leaves the
// length field intact.
Bytes Corrupted(Bytes frame) {
    frame.back() ^= 0xFF;
    return frame;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes DefaultSetFrame(uint8_t slot) {
    // Length field 0, then the slot, then the CRC over those four bytes.
    Bytes frame{CMD_SET_DEFAULT_SET, 0x00, 0x00, slot};
    uint16_t crc = sim::Crc16Kermit(frame);
    frame.push_back(uint8_t(crc));
    frame.push_back(uint8_t(crc >> 8));
    return frame;
}

class RequestParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RequestParsing, CutsTheStreamIntoRequests) {
    const auto& c = GetParam();
    sim::RequestParser parser(c.variant);
    parser.Feed(c.stream);
    for (const auto& [head, size, crcOk, garbage] : c.requests) {
        auto request = parser.Next();
        ASSERT_TRUE(request.has_value()) << c.what;
        EXPECT_EQ(request->head, head) << c.what;
        EXPECT_EQ(request->payload.size(), size) << c.what;
        EXPECT_EQ(request->crcOk, crcOk) << c.what;
        EXPECT_EQ(request->garbage, garbage) << c.what;
    }
    // After the listed requests, the parser must hold no further complete request.
    EXPECT_FALSE(parser.Next().has_value()) << c.what;
    EXPECT_EQ(parser.Buffered(), c.leftOver) << c.what;
}

// A bad CRC still yields its request, with crcOk false. A frame missing its CRC waits with all 4
// bytes buffered. A length of 0xFFFF gives one garbage request with no payload and empties the
// buffer. In the single variant, a lone CMD_PROGRESS byte is a whole request. CMD_SET_DEFAULT_SET
// carries a one-byte payload although its length field is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestParsing,
    ::testing::Values(ParseCase{"two requests back to back",
                                sim::Variant::Gang,
                                Concat({simtest::Req(CMD_BLANK), simtest::Req(CMD_PROGRESS, {3})}),
                                {{CMD_BLANK, 0, true, false}, {CMD_PROGRESS, 1, true, false}},
                                0},
                      ParseCase{"bad crc is reported, not dropped",
                                sim::Variant::Gang,
                                Corrupted(simtest::Req(CMD_SET_UPLOAD, {2})),
                                {{CMD_SET_UPLOAD, 1, false, false}},
                                0},
                      ParseCase{"incomplete frame waits",
                                sim::Variant::Gang,
                                Bytes{CMD_PROGRESS, 0x00, 0x01, 0x03},
                                {},
                                4},
                      ParseCase{"length beyond any request drops the input",
                                sim::Variant::Gang,
                                Bytes{0x77, 0xFF, 0xFF, 1, 2, 3},
                                {{0x77, 0, true, true}},
                                0},
                      ParseCase{"single progress poll is one bare byte",
                                sim::Variant::Single,
                                Concat({Bytes{CMD_PROGRESS}, simtest::Req(CMD_BUILD_NO)}),
                                {{CMD_PROGRESS, 0, true, false}, {CMD_BUILD_NO, 0, true, false}},
                                0},
                      ParseCase{
                          "default slot rides behind a zero length",
                          sim::Variant::Gang,
                          Concat({DefaultSetFrame(3), simtest::Req(CMD_BLANK)}),
                          {{CMD_SET_DEFAULT_SET, 1, true, false}, {CMD_BLANK, 0, true, false}},
                          0}));

// DecodeFrame returns nothing for a frame with an extra trailing byte or a cut-off frame. A frame
// with a wrong CRC still decodes, with crcOk false.
TEST(FrameCodec, DecodeRejectsAnythingButOneFrame) {
    Bytes frame = simtest::Req(CMD_SET_UPLOAD, {1});
    EXPECT_TRUE(sim::DecodeFrame(frame).has_value());
    Bytes longer = frame;
    longer.push_back(0);
    EXPECT_FALSE(sim::DecodeFrame(longer).has_value());
    EXPECT_FALSE(sim::DecodeFrame(std::span(frame).first(4)).has_value());
    EXPECT_FALSE(sim::DecodeFrame(Corrupted(frame))->crcOk);
}

}  // namespace
