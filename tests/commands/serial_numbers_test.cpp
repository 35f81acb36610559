// The serial-number EPV plan: "ADDR:SIZE:START[:down]" as typed, each socket's value and the
// value the next run starts from.
#include "commands/serial_numbers.h"

#include <gtest/gtest.h>

namespace qel::commands {
namespace {

TEST(SerialPlan, ReadsAddressSizeStartAndDirection) {
    // The address takes a 0x prefix, while the start is read as bare hex. Size 8 is accepted
    // because bit 3 of the size mask is set; bit 0 stands for size 1, bit 1 for size 2, bit 2 for
    // size 4 and bit 3 for size 8.
    auto parsed = ParseSerialPlan("0x3FF0:8:1FFFFFFFF:down", 0b1111);
    ASSERT_TRUE(std::holds_alternative<SerialPlan>(parsed));
    const SerialPlan& plan = std::get<SerialPlan>(parsed);
    EXPECT_EQ(plan.address, 0x3FF0u);
    EXPECT_EQ(plan.size, 8);
    EXPECT_EQ(plan.start, 0x1FFFFFFFFull);
    EXPECT_TRUE(plan.down);
}

TEST(SerialPlan, FaultsSayWhichPart) {
    struct Case {
        const char* text;
        uint32_t sizes;
        SerialFaultKind kind;
    };
    // Too few or too many fields, or an unknown direction, is a syntax fault. An address that is
    // not hex or is nine digits long is an address fault. A start that does not fit the size, such
    // as 0x100 for one byte or nine digits for four, is a data fault, and so is a sign.
    const Case cases[] = {
        {"100:4", 0b1111, SerialFaultKind::kSyntax},
        {"100:4:1:sideways", 0b1111, SerialFaultKind::kSyntax},
        {"100:4:1:up:x", 0b1111, SerialFaultKind::kSyntax},
        {"10G:4:1", 0b1111, SerialFaultKind::kAddress},
        {"123456789:4:1", 0b1111, SerialFaultKind::kAddress},
        {"100:3:1", 0b1111, SerialFaultKind::kSize},
        {"100:8:1", 0b0111, SerialFaultKind::kSize},  // the single writer knows 1, 2 and 4
        {"100:1:100", 0b1111, SerialFaultKind::kData},
        {"100:2:10000", 0b1111, SerialFaultKind::kData},
        {"100:4:123456789", 0b1111, SerialFaultKind::kData},  // nine digits
        {"100:4:-1", 0b1111, SerialFaultKind::kData},
        {"100:8:12345678901234567", 0b1111, SerialFaultKind::kData},
    };
    for (const Case& c : cases) {
        auto parsed = ParseSerialPlan(c.text, c.sizes);
        ASSERT_TRUE(std::holds_alternative<SerialFault>(parsed)) << c.text;
        EXPECT_EQ(std::get<SerialFault>(parsed).kind, c.kind) << c.text;
    }
}

TEST(SerialPlan, SocketsCountFromTheStartAndWrapAtTheSize) {
    struct Case {
        const char* plan;
        std::vector<uint64_t> sockets;  // sockets 1, 2, 3, 4
        uint64_t nextAfterSocket4;
    };
    // Socket i (0-based) holds start plus or minus i in the plan's direction, taken modulo the
    // size's range: 0xFE on one byte gives FE, FF, 00 and 01, and the next run starts at 02.
    const Case cases[] = {
        {"0:1:FE", {0xFE, 0xFF, 0x00, 0x01}, 0x02},
        {"0:1:1:down", {0x01, 0x00, 0xFF, 0xFE}, 0xFD},
        {"0:2:0:down", {0x0000, 0xFFFF, 0xFFFE, 0xFFFD}, 0xFFFC},
        {"0:4:FFFFFFFE", {0xFFFFFFFE, 0xFFFFFFFF, 0, 1}, 2},
        // Size 8 carries into the first word when the second wraps.
        {"0:8:FFFFFFFE", {0xFFFFFFFE, 0xFFFFFFFF, 0x100000000, 0x100000001}, 0x100000002},
        {"0:8:100000001:down", {0x100000001, 0x100000000, 0xFFFFFFFF, 0xFFFFFFFE}, 0xFFFFFFFD},
        {"0:8:0:down",
         {0, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFD},
         0xFFFFFFFFFFFFFFFC},
    };
    for (const Case& c : cases) {
        auto parsed = ParseSerialPlan(c.plan, 0b1111);
        ASSERT_TRUE(std::holds_alternative<SerialPlan>(parsed)) << c.plan;
        const SerialPlan& plan = std::get<SerialPlan>(parsed);
        for (unsigned i = 0; i < c.sockets.size(); ++i)
            EXPECT_EQ(SocketSerial(plan, i), c.sockets[i]) << c.plan << " socket " << i + 1;
        // NextSerial steps once more from socket 4's value, which is where the next run starts.
        EXPECT_EQ(NextSerial(plan, SocketSerial(plan, 3)), c.nextAfterSocket4) << c.plan;
    }
}

TEST(SerialPlan, TheFirstSocketWhoseValueWouldWrapIsNamed) {
    struct Case {
        const char* plan;
        SocketSet sockets;
        std::optional<unsigned> wraps;  // 0-based
    };
    const SocketSet all(0xFF);
    // A wrap is judged by socket position, not by how many sockets are fitted. With mask 0xF4 the
    // third socket is the first fitted and holds FE + 2, which passes FF, so index 2 is named.
    const Case cases[] = {
        {"3FF0:1:FD", all, 3},  // FD FE FF, then 00
        {"0:1:F8", all, std::nullopt},
        {"0:1:F9", all, 7},
        {"0:1:F9", SocketSet(0x7F), std::nullopt},  // socket 8 not fitted
        {"0:1:FF", SocketSet(0x01), std::nullopt},  // one socket never wraps
        {"0:1:FE", SocketSet(0xF4), 2},             // socket 3 is the first fitted past FF
        {"0:1:3:down", all, 4},
        {"0:1:7:down", all, std::nullopt},
        {"0:2:FFFA", all, 6},
        {"0:2:1:down", all, 2},
        {"0:4:FFFFFFFE", all, 2},
        {"0:4:FFFFFFF8", all, std::nullopt},
        {"0:4:0:down", all, 1},
        // Size 8 carries into the first word: that is no wrap.
        {"0:8:FFFFFFFE", all, std::nullopt},
        {"0:8:FFFFFFFFFFFFFFFE", all, 2},
        {"0:8:5:down", all, 6},
        {"0:8:100000000:down", all, std::nullopt},
    };
    for (const Case& c : cases) {
        auto parsed = ParseSerialPlan(c.plan, 0b1111);
        ASSERT_TRUE(std::holds_alternative<SerialPlan>(parsed)) << c.plan;
        const SerialPlan& plan = std::get<SerialPlan>(parsed);
        // F9 on one byte reaches F9 + 7 = 0x100 at socket 8, so index 7 wraps; from F8, the last
        // socket only reaches FF.
        EXPECT_EQ(FirstWrappingSocket(plan, c.sockets), c.wraps) << c.plan << " " << c.sockets;
        // The socket named is the first whose value has left the count.
        if (c.wraps) {
            const uint64_t value = SocketSerial(plan, *c.wraps);
            // A wrapped value lies on the wrong side of the start: above it when counting down and
            // below it when counting up. For example, 0:8:5:down gives 5 - 6, all ones, at index
            // 6.
            EXPECT_TRUE(plan.down ? value > plan.start : value < plan.start) << c.plan;
        }
    }
}

TEST(SerialPlan, TextHasTwoDigitsPerByte) {
    // Output is lower-case hex padded to two digits per byte of the size, so 0x12 at size 4
    // becomes eight digits.
    EXPECT_EQ(SerialText(0x0A, 1), "0a");
    EXPECT_EQ(SerialText(0xFFFF, 2), "ffff");
    EXPECT_EQ(SerialText(0x12, 4), "00000012");
    EXPECT_EQ(SerialText(0x100000000, 8), "0000000100000000");
}

TEST(SerialPlan, CellsSplitEightBytesIntoTwoWords) {
    // Size 8 splits into an upper and a lower eight-digit word; smaller sizes leave upper empty
    // and put their 2 × size digits in lower.
    EXPECT_EQ(SerialCellsOf(0x00000001FFFFFFFEull, 8).upper, "00000001");
    EXPECT_EQ(SerialCellsOf(0x00000001FFFFFFFEull, 8).lower, "fffffffe");
    EXPECT_EQ(SerialCellsOf(0xABCD, 4).upper, "");
    EXPECT_EQ(SerialCellsOf(0xABCD, 4).lower, "0000abcd");
    EXPECT_EQ(SerialCellsOf(0xABCD, 2).lower, "abcd");
    EXPECT_EQ(SerialCellsOf(0x1FE, 1).lower, "fe");
}

}  // namespace
}  // namespace qel::commands
