// What a finished checksum, signature or security command shows: the gang cells of the sockets
// that took part, the single writer's one traced line, and the signature compared over the
// length the setting's signature kind gives.
#include "device_results.h"

#include <gtest/gtest.h>
#include <setup/setting_layout.h>

#include <cstring>
#include <memory>

namespace qelshell {
namespace {

using qel::commands::RequestKind;
namespace set = qel::setup::set;

constexpr uint8_t kSignature[27] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                    0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21,
                                    0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A};

std::unique_ptr<SessionBlock> Session() {
    auto session = std::make_unique<SessionBlock>();
    std::memcpy(session->SettingImage + set::kDeviceIdentification, kSignature, sizeof kSignature);
    return session;
}

// The signature is compared over 16, 17 or 27 bytes for kinds 1, 2, 3 and 10 otherwise: a
// difference in the last compared byte is NG, one just past it is not.
TEST(DeviceResults, SignatureComparedOverTheKindsLength) {
    struct Case {
        uint8_t kind;
        size_t compared;
    };
    for (const Case c : {Case{1, 16}, Case{2, 17}, Case{3, 27}, Case{0, 10}, Case{7, 10}}) {
        SCOPED_TRACE(int(c.kind));
        for (const bool lastDiffers : {true, false}) {
            auto session = Session();
            session->SettingImage[set::kSignatureKind] = c.kind;
            std::memcpy(session->Sockets[1].SignatureBytes, kSignature, sizeof kSignature);
            session->Sockets[1].Active = 1;
            const size_t changed = lastDiffers ? c.compared - 1 : c.compared;
            if (changed < sizeof kSignature) session->Sockets[1].SignatureBytes[changed] ^= 0xFF;
            const DeviceResultView gang =
                DeviceResultsOf(*session, RequestKind::kSignature, true, 8);
            ASSERT_EQ(gang.cells.size(), 1u);  // only the socket that took part
            EXPECT_EQ(gang.cells[0].socket, 1);
            EXPECT_EQ(gang.cells[0].cell, 2);
            EXPECT_EQ(gang.cells[0].text, lastDiffers ? " NG" : " OK");

            std::memcpy(&session->Sockets[0], &session->Sockets[1], sizeof(SocketState));
            const DeviceResultView single =
                DeviceResultsOf(*session, RequestKind::kSignature, false, 0);
            EXPECT_TRUE(single.cells.empty());
            ASSERT_EQ(single.traced.size(), 1u);
            EXPECT_EQ(single.traced[0], lastDiffers ? "Signature > NG" : "Signature > OK");
        }
    }
}

// The checksum in the held byte order, upper case; nothing for a socket that failed. Security
// by its acknowledgement. Other commands show nothing of their own.
TEST(DeviceResults, ChecksumSecurityAndTheRest) {
    auto session = Session();
    const uint8_t held[2] = {0xAB, 0x0C};
    for (int i : {0, 2, 5}) {
        session->Sockets[i].Active = 1;
        std::memcpy(&session->Sockets[i].DeviceChecksum, held, 2);
    }
    session->Sockets[2].SocketError = 43;
    session->Sockets[5].SecurityDone = 1;

    const DeviceResultView checksums =
        DeviceResultsOf(*session, RequestKind::kDeviceChecksum, true, 8);
    ASSERT_EQ(checksums.cells.size(), 3u);
    EXPECT_EQ(checksums.cells[0].text, "AB0C");
    EXPECT_EQ(checksums.cells[0].cell, 1);
    EXPECT_EQ(checksums.cells[1].text, "");
    EXPECT_EQ(checksums.cells[2].socket, 5);
    EXPECT_EQ(DeviceResultsOf(*session, RequestKind::kDeviceChecksum, false, 0).traced,
              std::vector<std::string>{"CheckSum> AB0C"});

    const DeviceResultView security = DeviceResultsOf(*session, RequestKind::kSecurity, true, 8);
    ASSERT_EQ(security.cells.size(), 3u);
    EXPECT_EQ(security.cells[0].text, " NG");
    EXPECT_EQ(security.cells[2].text, " OK");
    EXPECT_EQ(DeviceResultsOf(*session, RequestKind::kSecurity, false, 0).traced,
              std::vector<std::string>{">Security : NG"});
    session->Sockets[0].SecurityDone = 1;
    EXPECT_EQ(DeviceResultsOf(*session, RequestKind::kSecurity, false, 0).traced,
              std::vector<std::string>{">Security : OK"});

    for (RequestKind kind : {RequestKind::kEpv, RequestKind::kBlank, RequestKind::kStart}) {
        const DeviceResultView none = DeviceResultsOf(*session, kind, true, 8);
        EXPECT_TRUE(none.cells.empty() && none.traced.empty());
        EXPECT_TRUE(DeviceResultsOf(*session, kind, false, 0).traced.empty());
    }
}

}  // namespace
}  // namespace qelshell
