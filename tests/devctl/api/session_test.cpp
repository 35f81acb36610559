/*
 * Exercises the library's exported entry points on a session block. The tests check that null
 * handles are refused, that opening fills the block, that reset and USB open copy setup bytes and
 * remap or clear the sequence flags, that log lines are appended, and how the link picks a USB
 * device by its description. Expectations that depend on the build switch on qel::kGang, and the
 * fixture supplies a session over a scripted driver.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "devctl/variant.h"
#include "session/link.h"
#include "support/scripted_port.h"
#include "support/session_fixture.h"

namespace {

TEST(Exports, NullSessionIsRefused) {
    // Every export that takes a session returns QelERR_NULL_HANDLE for null, and the program
    // getter returns null.
    EXPECT_EQ(QelFlshReset(nullptr, nullptr), QelERR_NULL_HANDLE);
    EXPECT_EQ(QelUSBOpen(nullptr, nullptr), QelERR_NULL_HANDLE);
    EXPECT_EQ(QelFlshEPV(nullptr, 0), QelERR_NULL_HANDLE);
    EXPECT_EQ(QelFlshErase(nullptr, 0, 0, 0), QelERR_NULL_HANDLE);
    EXPECT_EQ(QelFlshGUIQuit(nullptr), QelERR_NULL_HANDLE);
    EXPECT_EQ(QelFlshCmdOpt(nullptr, 1), QelERR_NULL_HANDLE);
    EXPECT_EQ(QelHexDownLoad(nullptr, 0), QelERR_NULL_HANDLE);
    EXPECT_EQ(QelFlshGetProg(nullptr), nullptr);
    QelFlshClose(nullptr);  // no effect
}

TEST(Exports, VersionOfTheVariant) {
    // The reported version depends on which build variant is compiled.
    EXPECT_EQ(QelGetVersion(), qel::kGang ? 115 : 140);
}

TEST(Session, OpenFillsTheBlock) {
    qeltest::CountingWindow window;
    SessionBlock* s = QelFlshOpen(&window, 2025, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->SessionName, "");
    EXPECT_EQ(s->NotifyWindow, &window);
    EXPECT_EQ(s->NotifyMessage, 2025u);
    EXPECT_EQ(s->LinkHandle, QelLINK_CLOSED);
    EXPECT_EQ(s->State, QelSEQ_IDLE);
    QelFlshClose(s);

    std::string longName(400, 'n');
    s = QelFlshOpen(nullptr, 1, longName.c_str());
    ASSERT_NE(s, nullptr);
    // A 400-character name is cut to 255 characters.
    EXPECT_EQ(std::strlen(s->SessionName), 255u);
    QelFlshClose(s);
}

// Sequence flags arrive with their bits reversed: bit 2 -> 1, bit 1 -> 2, bit 0 -> 4.
TEST(Session, SetupCopyMapsTheSequenceFlags) {
    struct Case {
        uint8_t in, out;
    };
    // For example, 3 (bits 0 and 1) maps to 4 | 2 = 6, while 0xF8 has only bits above 2 set and
    // maps to 0.
    const Case cases[] = {{0, 0}, {1, 4}, {2, 2}, {4, 1}, {3, 6}, {6, 3}, {7, 7}, {0xF8, 0}};
    qeltest::SessionFixture fixture;
    SessionBlock* s = fixture.session();
    for (const Case& c : cases) {
        uint8_t setup[28] = {};
        // Each byte is given a distinct value. CommandOptions is expected to be 19, the value at
        // index 18, which shows the options are taken from that byte and not from the flags byte
        // at 19.
        for (int i = 0; i < 28; ++i) setup[i] = uint8_t(i + 1);
        setup[19] = c.in;
        QelFlshReset(s, setup);
        EXPECT_EQ(s->SequenceFlags, c.out) << int(c.in);
        EXPECT_EQ(s->CommandOptions, 19);
        uint32_t word;
        // memcpy reads bytes 24 to 27 in host byte order, matching how the session's word is
        // compared.
        std::memcpy(&word, setup + 24, 4);
        EXPECT_EQ(s->LinkSetupWord, word);
        EXPECT_EQ(std::memcmp(s->LinkSetup, setup, 28), 0);
        // QelFlshSeqFlg applies the same reversal, and QelUSBOpen then clears the flags to 0.
        QelFlshSeqFlg(s, c.in);
        EXPECT_EQ(s->SequenceFlags, c.out);
        QelUSBOpen(s, setup);
        EXPECT_EQ(s->SequenceFlags, 0);
    }
    QelFlshCmdOpt(s, 0x5A);
    EXPECT_EQ(s->CommandOptions, 0x5A);
}

TEST(LogWrite, AppendsFormattedTextWithoutLineBreak) {
    auto path = std::filesystem::temp_directory_path() / ("qel-log-" + std::to_string(getpid()));
    std::filesystem::remove(path);
    QelLogWrite(path.c_str(), "%s=%d", "a", 1);
    QelLogWrite(path.c_str(), ";%05X", 0x1F);
    QelLogWrite(path.c_str(), "%s", std::string(400, 'x').c_str());
    QelLogWrite(nullptr, "ignored");
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    // Each entry is appended with no line break and cut to 255 characters, and a null path writes
    // nothing.
    EXPECT_EQ(content, "a=1;0001F" + std::string(255, 'x'));
    std::filesystem::remove(path);
}

TEST(Link, DescriptionRulesOfTheVariant) {
    struct Case {
        const char* description;
        bool gang, single;
    };
    // The gang build matches only the exact description. The single build also accepts text after
    // it, such as " B", but in both builds a shorter description does not match.
    const Case cases[] = {
        {"Application Kestrin-01", true, false},
        {"Application Kestrin-01 ", false, false},
        {"Application Kestrin-0", false, false},
        {"Application Dovelin-01", false, true},
        {"Application Dovelin-01 B", false, true},
        {"Application Dovelin-0", false, false},
        {"", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qel::session::DescriptionMatches(c.description), qel::kGang ? c.gang : c.single)
            << c.description;
}

TEST(Link, FirstMatchingDeviceIsOpenedAndOthersNever) {
    qeltest::SessionFixture fixture;
    auto& driver = fixture.driver();
    const std::string writer(qel::kTraits.writerDescription);
    int opened = -1;
    // Each factory records its device index when opened, so the test can tell which device was
    // chosen.
    auto opener = [&opened](int index) {
        return [&opened, index]() -> std::unique_ptr<qel::usb::UsbPort> {
            opened = index;
            return std::make_unique<qeltest::ScriptedPort>();
        };
    };
    driver.AddDevice("FT232R USB UART", "", opener(0));
    // In the gang build, the description with "X" appended must be passed over without even an
    // open attempt.
    driver.AddDevice(writer + (qel::kGang ? "X" : ""), "", opener(1));
    driver.AddDevice(writer, "", opener(2));
    fixture.Reset();
    EXPECT_EQ(driver.OpenAttempts(0), 0u);
    if constexpr (qel::kGang) {
        EXPECT_EQ(driver.OpenAttempts(1), 0u);
        EXPECT_EQ(opened, 2);
    } else {
        EXPECT_EQ(opened, 1);  // a longer description with the prefix matches first
    }
}

TEST(Link, NoDevicesMeansNoOpenAttempt) {
    qeltest::SessionFixture fixture;
    // With no device listed, reset fails with QelERR_NO_WRITER and never tries to open anything.
    EXPECT_EQ(fixture.Reset().Err, QelERR_NO_WRITER);
    EXPECT_EQ(fixture.driver().TotalOpenAttempts(), 0u);
}

}  // namespace
