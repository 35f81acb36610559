/*
 * Checks the text parsers behind the daemon's options: fault specifications, socket lists,
 * firmware versions, numbers and variants. Each parser returns a result read through ok(), value()
 * and error(). Refused target-fault texts carry ErrorCode::BadOption, and a refused socket list's
 * error text quotes the input.
 */
#include "sim/option_text.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionText, FaultSpecifications) {
    // A target fault is written socket:code, optionally followed by a command (a number, or any
    // for 0) and an answer flag. Without the flag, inAnswer is false.
    auto target = sim::ParseTargetFault("3:43:0x22:answer");
    ASSERT_TRUE(target.ok());
    EXPECT_EQ(target.value().socket, 3);
    EXPECT_EQ(target.value().code, 43);
    EXPECT_EQ(target.value().command, 0x22);
    EXPECT_TRUE(target.value().inAnswer);
    auto anyCommand = sim::ParseTargetFault("8:44:any");
    ASSERT_TRUE(anyCommand.ok());
    EXPECT_EQ(anyCommand.value().command, 0);
    EXPECT_FALSE(anyCommand.value().inAnswer);

    // A writer fault is written command:code:frame:times. With only command:code given, times
    // becomes -1.
    auto writer = sim::ParseWriterFault("0x0C:35:3:1");
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(writer.value().command, 0x0C);
    EXPECT_EQ(writer.value().code, 35);
    EXPECT_EQ(writer.value().frame, 3u);
    EXPECT_EQ(writer.value().times, 1);
    EXPECT_EQ(sim::ParseWriterFault("1:34").value().times, -1);

    // An answer fault is written command:times.
    auto silent = sim::ParseAnswerFault("0x20:2");
    ASSERT_TRUE(silent.ok());
    EXPECT_EQ(silent.value().command, 0x20);
    EXPECT_EQ(silent.value().times, 2);
}

TEST(OptionText, SocketsAndVersions) {
    // A list mixes single sockets with inclusive ranges.
    EXPECT_EQ(sim::ParseSocketList("1,3,5-8").value(), (std::vector<int>{1, 3, 5, 6, 7, 8}));
    EXPECT_EQ(sim::ParseVersion("1.5").value(), (sim::FirmwareVersion{1, 5}));
    auto socketVersion = sim::ParseSocketVersion("4:2.1");
    ASSERT_TRUE(socketVersion.ok());
    EXPECT_EQ(socketVersion.value().first, 4);
    EXPECT_EQ(socketVersion.value().second, (sim::FirmwareVersion{2, 1}));
}

TEST(OptionText, BadTextsAreRefusedWithTheirText) {
    // Each of these is refused: socket 0 or 9, a missing code, code 70000, a command above one
    // byte, a non-number, and too many fields.
    const char* badTargets[] = {"9:43", "0:43", "1", "1:70000", "1:43:0x1FF", "x:1", "1:2:3:4:5"};
    for (const char* text : badTargets) {
        auto fault = sim::ParseTargetFault(text);
        ASSERT_FALSE(fault.ok()) << text;
        EXPECT_EQ(fault.error().code, sim::ErrorCode::BadOption) << text;
    }
    // A descending range, an empty list item, minor version 256, a version without a minor, a
    // writer fault without a code, a bare 0x, trailing letters and an unknown variant name are all
    // refused.
    EXPECT_FALSE(sim::ParseSocketList("3-1").ok());
    EXPECT_FALSE(sim::ParseSocketList("1,,2").ok());
    EXPECT_FALSE(sim::ParseVersion("1.256").ok());
    EXPECT_FALSE(sim::ParseVersion("1").ok());
    EXPECT_FALSE(sim::ParseWriterFault("1").ok());
    EXPECT_FALSE(sim::ParseNumberText("0x").ok());
    EXPECT_FALSE(sim::ParseNumberText("12a").ok());
    EXPECT_FALSE(sim::ParseVariant("double").ok());
    // The error text quotes the refused input in single quotes.
    EXPECT_NE(sim::ParseSocketList("9").error().text.find("'9'"), std::string::npos);
}

}  // namespace
