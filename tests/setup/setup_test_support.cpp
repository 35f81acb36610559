#include "setup/setup_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace setup_test {
namespace {

std::filesystem::path SamplesDirectory() {
    if (const char* dir = std::getenv("QEL_SAMPLES_DIR")) return dir;
    return std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "samples";
}

}  // namespace

std::vector<uint8_t> LoadSample(const std::string& name) {
    const auto path = SamplesDirectory() / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read sample " << path << "; regenerate with make-samples";
        return {};
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le32(std::span<const uint8_t> bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

uint16_t Le16(std::span<const uint8_t> bytes, size_t offset) {
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes.at(offset + i) = uint8_t(value >> (8 * i));
}

void PutLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes.at(offset) = uint8_t(value);
    bytes.at(offset + 1) = uint8_t(value >> 8);
}

using qel::setup::ButtonOperation;
using qel::setup::ClockSource;
using qel::setup::OperationMode;
using qel::setup::SetupRecord;
using qel::setup::SupplyVoltage;

SetupRecord Family1Setup() {
    SetupRecord r;
    r.settingFileName = "family1-demo";
    r.deviceIndex = 0;
    r.oscillatorHz = 5000000;
    r.clockSource = ClockSource::kFromList;
    r.multiplierCode = 0x20;
    r.multiplier = 2.0f;
    r.serialClockHz = 1000000;
    r.baudRate = 153600;
    r.operationMode = OperationMode::kChip;
    r.startBlock = 0;
    r.endBlock = 15;
    r.commandOptions = {true, true, false, false};
    r.bootBlockEnd = 3;
    r.fsBlockStart = 0;
    r.fsBlockEnd = 15;
    return r;
}

SetupRecord Family1SingleSetup() {
    SetupRecord r = Family1Setup();
    r.settingFileName = "family1-single";
    r.deviceIndex = 3;
    r.baudRate = 115200;
    r.operationMode = OperationMode::kBlock;
    r.startBlock = 4;
    r.endBlock = 59;
    r.fsBlockEnd = 59;
    r.supplyVoltage = SupplyVoltage::k5V;
    r.logRecording = true;
    r.buttonOperation = ButtonOperation::kEpv;
    r.extensionTimeUs = 1000;
    r.extensionWaitTimeUs = 10;
    return r;
}

SetupRecord Family2Setup() {
    SetupRecord r;
    r.settingFileName = "family2-demo";
    r.deviceIndex = 0;
    r.oscillatorHz = 6000000;
    r.clockSource = ClockSource::kFromList;
    r.multiplierCode = 0x10;
    r.multiplier = 1.0f;
    r.serialClockHz = 6000000;
    r.baudRate = 86400;
    r.operationMode = OperationMode::kBlock;
    r.startBlock = 0;
    r.endBlock = 7;
    r.commandOptions = {true, false, false, false};
    r.fsBlockStart = 0;
    r.fsBlockEnd = 15;
    return r;
}

SetupRecord Family3Setup() {
    SetupRecord r;
    r.settingFileName = "family3-demo";
    r.deviceIndex = 0;
    r.oscillatorHz = 8000000;
    r.clockSource = ClockSource::kFromList;
    r.multiplierCode = 0x25;
    r.multiplier = 2.5f;
    r.serialClockHz = 0;
    r.baudRate = 300000;
    r.operationMode = OperationMode::kChip;
    r.startBlock = 0;
    r.endBlock = 63;
    r.commandOptions = {true, true, false, true};
    r.bootBlockEnd = 1;
    r.fsBlockStart = 0;
    r.fsBlockEnd = 63;
    return r;
}

BuildRun RunBuild(std::vector<uint8_t> parameters, const qel::setup::SetupRecord& setup,
                  qel::setup::WriterVariant variant, qel::setup::Language language) {
    BuildRun run;
    run.parameters = std::move(parameters);
    run.setting.assign(qel::setup::kImageSize, kFill);
    RecordingSink sink;
    qel::setup::BuildEnvironment environment{variant, language, &sink};
    run.result = qel::setup::BuildSettingImage(
        setup, run.parameters, qel::setup::SettingImageSpan(run.setting.data(), run.setting.size()),
        environment);
    run.shown = sink.shown;
    return run;
}

}  // namespace setup_test
