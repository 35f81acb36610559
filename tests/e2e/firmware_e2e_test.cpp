// Firmware updates of the gang writer and of its socket units, and of the single writer.
#include <fstream>

#include "cli_fixture.h"

namespace e2e {
namespace {

class FirmwareTest : public CliTest {
  protected:
    // A firmware file: `size` bytes with the marker text at offset 0x70.
    std::string Firmware(const std::string& name, const std::string& marker, size_t size) {
        std::vector<uint8_t> bytes(size, 0x5A);
        std::copy(marker.begin(), marker.end(), bytes.begin() + 0x70);
        bytes[0x70 + marker.size()] = 0;
        std::ofstream(Path(name)) << IntelHex(bytes);
        return Path(name);
    }
};

TEST_F(FirmwareTest, TheGangWriterAndItsUnitsTakeTheirOwnFirmware) {
    StartWriter(WriterSpec().Extra({"--writer-version", "1.01", "--socket-version", "1:2.04"}));
    const std::string gang = Firmware("kvgang_fw.hex", "applygang", 0x8000);
    const std::string unit = Firmware("kv_fw.hex", "apply", 0x8000);

    CliOutput writer = Kestrin({"firmware", "update", gang});
    ASSERT_EQ(writer.exit, 0) << writer.out;
    EXPECT_EQ(writer.ResultText("target"), "writer");
    EXPECT_NE(writer.ResultText("firmware"), "1.01");  // the writer reports its new version

    CliOutput units = Kestrin({"firmware", "update", "--units", unit});
    ASSERT_EQ(units.exit, 0) << units.out;
    EXPECT_NE(units.Result().at("socket_versions")[0].get<std::string>(), "2.04");

    // Each kind of firmware only where it belongs.
    EXPECT_EQ(Kestrin({"firmware", "update", unit}).exit, 4);
    EXPECT_EQ(Kestrin({"firmware", "update", "--units", gang}).exit, 4);
}

TEST_F(FirmwareTest, OldUnitsTakeALargeImageOnlyAfterTheTemplate) {
    StartWriter(WriterSpec().Extra({"--socket-version", "2:2.03"}));
    const std::string large = Firmware("kv_fw_large.hex", "apply", 0xF000);
    const std::string small = Firmware("KVTemp120.hex", "apply", 0x2000);
    CliOutput refused = Kestrin({"firmware", "update", "--units", large});
    EXPECT_EQ(refused.exit, 4);
    EXPECT_NE(refused.ResultText("text").find("--template"), std::string::npos);
    CliOutput done = Kestrin({"firmware", "update", "--units", large, "--template", small});
    EXPECT_EQ(done.exit, 0) << done.out;
}

TEST_F(FirmwareTest, AFailedUpdateIsTheWritersRefusal) {
    StartWriter(WriterSpec().Extra({"--writer-error", "0x02:15:2"}));
    CliOutput update = Kestrin({"firmware", "update", Firmware("fw.hex", "applygang", 0x4000)});
    EXPECT_EQ(update.exit, 2) << update.out;
    EXPECT_EQ(update.ResultNumber("code"), 15);
}

TEST_F(FirmwareTest, AFaultySocketStopsOtherCommandsButNotTheUpdate) {
    StartWriter(WriterSpec().Extra({"--socket-fault", "2"}));
    // The writer's state is shown, the fault with it.
    CliOutput info = Kestrin({"info"});
    EXPECT_EQ(info.exit, 0) << info.out;
    const auto infos = info.Events("info");
    ASSERT_EQ(infos.size(), 1u) << info.out;
    const auto& sockets = infos[0]->at("sockets");
    ASSERT_EQ(sockets.size(), 8u);
    for (size_t i = 0; i < sockets.size(); ++i)
        EXPECT_EQ(sockets[i].at("fault").get<bool>(), i == 1) << "socket " << i + 1;
    const auto notes = info.Events("note");
    ASSERT_FALSE(notes.empty()) << info.out;
    EXPECT_NE(notes[0]->at("text").get<std::string>().find("Socket 2"), std::string::npos)
        << info.out;

    // Anything else stops, naming the socket and what to do.
    CliOutput list = Kestrin({"set", "list"});
    EXPECT_EQ(list.exit, 2);
    EXPECT_EQ(list.ResultNumber("code"), 15);  // firmware update error
    EXPECT_NE(list.ResultText("text").find("Socket 2"), std::string::npos) << list.out;
    EXPECT_NE(list.ResultText("text").find("socket units' firmware"), std::string::npos);
    // The advice names the command that updates the units, not the writer's own update.
    EXPECT_NE(list.ResultText("text").find("kestrin-cli firmware update --units"),
              std::string::npos)
        << list.out;
    CliOutput update =
        Kestrin({"firmware", "update", "--units", Firmware("kv_fw.hex", "apply", 0x4000)});
    EXPECT_EQ(update.exit, 0) << update.out;
    EXPECT_FALSE(update.Events("note").empty());
}

TEST_F(FirmwareTest, TheSingleWriterTakesItsFirmware) {
    StartWriter(WriterSpec().Variant("single"));
    CliOutput update = Dovelin({"firmware", "update", Firmware("kv_fw.hex", "apply", 0x4000)});
    EXPECT_EQ(update.exit, 0) << update.out;
}

}  // namespace
}  // namespace e2e
