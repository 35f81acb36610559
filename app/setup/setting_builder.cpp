/*
 * Fills a setting image from the operator's setup record and a parameter image. BuildSettingImage
 * first runs every check that needs no further operator input (file name, device selection, block
 * positions, clocks). It then writes the image in sections: identity, target setup with the reset
 * vector, extension times, interface, device, block area, timing table and data blocks. The reset
 * vector and the single writer's extension times are checked between writes, so a refusal there
 * leaves earlier sections already written. Each write helper puts values at fixed set:: offsets
 * through PutU8, PutLe16, PutLe32 and PutBytes.
 */
#include "setup/setting_builder.h"

#include <devctl/qel.h>

#include <cmath>
#include <cstdio>
#include <variant>

#include "setup/option_bytes.h"
#include "setup/parameter_selection.h"
#include "setup/pmt_table.h"
#include "setup/reset_vector.h"
#include "setup/setting_file_name.h"
#include "setup/setting_layout.h"

namespace qel::setup {
namespace {

// Four seconds in microseconds; times 1000 this gives 4,000,000,000, still below 2^32.
inline constexpr int32_t kLongestExtensionUs = 4000000;

struct Clocks {
    uint32_t operatingHz;
    uint32_t oscillatorHz;
};

std::string Dec(int64_t value) {
    return std::to_string(value);
}

// %g prints a multiplier of 2.5 as "2.5" in the fault text.
std::string DecimalOf(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// An oscillator of 10,000,000 Hz with multiplier 2.5 gives an operating clock of 25,000,000 Hz.
// The product is formed in float, so values above 2^24 may be rounded to what float holds.
std::variant<Clocks, SetupFault> ClocksOf(const SetupRecord& setup) {
    if (setup.oscillatorHz <= 0) {
        return Fault(SetupText::kOscillatorNotPositive, {Dec(setup.oscillatorHz)});
    }
    // A multiplier of 0 stands for "no multiplier".
    const float multiplier = setup.multiplier == 0.0f ? 1.0f : setup.multiplier;
    const float operating = static_cast<float>(setup.oscillatorHz) * multiplier;
    // The negated test also refuses NaN; a negative multiplier gives a negative product and is
    // refused.
    if (!(operating >= 1.0f && operating < 4294967296.0f)) {
        return Fault(SetupText::kOperatingClockOutOfRange,
                     {Dec(setup.oscillatorHz), DecimalOf(setup.multiplier)});
    }
    // The cast drops any fraction of the float product.
    return Clocks{static_cast<uint32_t>(operating), static_cast<uint32_t>(setup.oscillatorHz)};
}

// The end block picks the range end from the block table; the start block is only stored, but a
// start outside the range would send the writer a range it cannot run.
std::optional<SetupFault> CheckBlockPositions(const SetupRecord& setup,
                                              const ParameterSelection& s) {
    // blockEnds holds at least one entry, since SelectDevice refuses a count below 1, so an
    // 8-block device allows end blocks 0..7.
    const int lastBlock = int(s.blockEnds.size()) - 1;
    if (setup.endBlock < 0 || setup.endBlock > lastBlock) {
        return Fault(SetupText::kEndBlockOutOfRange, {Dec(setup.endBlock), Dec(lastBlock)});
    }
    // Outside block mode the start block is not checked.
    if (setup.operationMode == OperationMode::kBlock &&
        (setup.startBlock < 0 || setup.startBlock > setup.endBlock)) {
        return Fault(SetupText::kStartBlockOutOfRange,
                     {Dec(setup.startBlock), Dec(setup.endBlock)});
    }
    return std::nullopt;
}

std::optional<SetupFault> CheckExtensionTimes(const SetupRecord& setup) {
    // Limits to 0..4,000,000 us inclusive, which keeps the later multiplication by 1000 within 32
    // bits.
    auto legal = [](int32_t us) { return us >= 0 && us <= kLongestExtensionUs; };
    if (!legal(setup.extensionTimeUs)) return Fault(SetupText::kExtensionTimeIllegal);
    if (!legal(setup.extensionWaitTimeUs)) return Fault(SetupText::kExtensionWaitTimeIllegal);
    return std::nullopt;
}

// Marker, parameter file identity, setting name, family block, multiplier, clock source and the
// two option bytes.
void WriteIdentity(const SetupRecord& setup, const ParameterSelection& s, WriterVariant variant,
                   SettingImageSpan image) {
    PutU8<set::kMarker>(image, set::kCurrentLayout);
    PutBytes<set::kParameterHeader, set::kParameterHeaderSize>(image, std::span(s.header));
    // A name shorter than the field gets its NUL; the rest of the field keeps its content.
    const std::string& name = setup.settingFileName;
    // A name as long as the field or longer is cut to the field and gets no terminating NUL.
    for (size_t i = 0; i < name.size() && i < set::kSettingFileNameSize; ++i) {
        image[set::kSettingFileName + i] = static_cast<uint8_t>(name[i]);
    }
    if (name.size() < set::kSettingFileNameSize) image[set::kSettingFileName + name.size()] = 0;

    PutBytes<set::kFamilyBlock, set::kFamilyBlockSize>(image, std::span(s.familyBlock));
    PutU8<set::kMultiplierCode>(image, setup.multiplierCode);
    PutU8<set::kClockSource>(image, static_cast<uint8_t>(setup.clockSource));
    PutU8<set::kCommandOptions>(image, CommandOptionsByte(setup.commandOptions));
    // The security byte depends on family, sub-kind and writer variant as well as on the
    // operator's choice.
    PutU8<set::kSecurity>(image, SecurityByte(s.family, s.subKind, variant, setup.security));
}

void WriteTargetSetup(const SetupRecord& setup, const ParameterSelection& s, uint32_t resetVector,
                      WriterVariant variant, SettingImageSpan image) {
    // Three bytes, low byte first: 0x012345 is stored as 45 23 01.
    PutU8<set::kResetVector>(image, uint8_t(resetVector));
    PutU8<set::kResetVector + 1>(image, uint8_t(resetVector >> 8));
    PutU8<set::kResetVector + 2>(image, uint8_t(resetVector >> 16));
    PutU8<set::kBootBlockEnd>(image, setup.bootBlockEnd);
    PutU8<set::kProtectionAddressDisplay>(image, setup.protectionAddressDisplay ? 1 : 0);
    // ClocksOf has checked the oscillator positive, so the unsigned cast keeps its value.
    PutLe32<set::kOscillator>(image, uint32_t(setup.oscillatorHz));
    PutU8<set::kParameterSettingByte>(image, s.settingByte);
    PutLe32<set::kSerialClock>(image, uint32_t(setup.serialClockHz));
    PutLe32<set::kBaudRate>(image, uint32_t(setup.baudRate));
    // For other variants these three bytes are not written and keep what the image held.
    if (variant == WriterVariant::kSingle) {
        PutU8<set::kSupplyVoltage>(image, static_cast<uint8_t>(setup.supplyVoltage));
        PutU8<set::kLogRecording>(image, setup.logRecording ? 1 : 0);
        PutU8<set::kButtonOperation>(image, static_cast<uint8_t>(setup.buttonOperation));
    }
    PutLe16<set::kFsBlockStart>(image, uint16_t(setup.fsBlockStart));
    PutLe16<set::kFsBlockEnd>(image, uint16_t(setup.fsBlockEnd));
}

// Only called with checked extension times (0..4000000 us), so the products fit 32 bits.
void WriteExtensionTimes(uint32_t extensionUs, uint32_t extensionWaitUs, SettingImageSpan image) {
    // Microseconds times 1000: 1500 us is stored as 1,500,000.
    PutLe32<set::kExtensionTime>(image, extensionUs * 1000u);
    PutLe32<set::kExtensionWaitTime>(image, extensionWaitUs * 1000u);
}

void WriteInterface(const ParameterSelection& s, SettingImageSpan image) {
    PutU8<set::kInterfaceCode>(image, s.interface.code);
    PutU8<set::kInterfaceKind>(image, s.interface.kind);
    // The index stored is the header byte that chose this record.
    PutU8<set::kInterfaceIndex>(image, s.interfaceIndex);
    PutU8<set::kInterfaceFlags>(image, s.interface.flags);
}

void WriteDevice(const SetupRecord& setup, const ParameterSelection& s, SettingImageSpan image) {
    PutBytes<set::kDeviceIdentification, set::kDeviceIdentificationSize>(
        image, std::span(s.device.identification));
    PutLe32<set::kAddressLimit>(image, s.device.addressLimit);
    PutLe16<set::kStartBlock>(image, uint16_t(setup.startBlock));
    PutLe16<set::kEndBlock>(image, uint16_t(setup.endBlock));
    // The range always starts at 0; its end is the end address of the chosen end block.
    PutLe32<set::kRangeStart>(image, 0);
    PutLe32<set::kRangeEnd>(image, s.blockEnds[size_t(setup.endBlock)]);  // position checked
    PutU8<set::kOperationMode>(image, static_cast<uint8_t>(setup.operationMode));
    PutU8<set::kDeviceIndex>(image, s.deviceIndex);
    PutU8<set::kBlockAddressDisplay>(image, setup.blockAddressDisplay ? 1 : 0);
    // The device index goes to two separate offsets with the same value.
    PutU8<set::kDeviceIndexAgain>(image, s.deviceIndex);
    PutBytes<set::kDeviceCarried, set::kDeviceCarriedSize>(image, std::span(s.device.carried));
}

void WriteBlockArea(const ParameterSelection& s, SettingImageSpan image) {
    auto area = image.subspan<set::kBlockArea, set::kBlockAreaSize>();
    // Zeroed first so entries past this device's block count never keep bytes from an earlier
    // build; ReadBlocks has limited the count to the area's entries.
    std::fill(area.begin(), area.end(), uint8_t{0});
    for (size_t i = 0; i < s.blockEnds.size(); ++i) PutLe32At(area, 4 * i, s.blockEnds[i]);
}

void WritePmtTable(const SetupRecord& setup, const ParameterSelection& s, const Clocks& clocks,
                   WriterVariant variant, SettingImageSpan image) {
    PmtConversion conversion;
    conversion.operatingHz = clocks.operatingHz;
    conversion.oscillatorHz = clocks.oscillatorHz;
    conversion.context = ConversionContext{s.family, setup.baudRate};
    // The record whose flags the image carries at byte 147 also decides the twins.
    conversion.baseClockTwins = (s.interface.flags & prm::kBaseClockTwinFlag) != 0;
    // Other variants leave both additions at 0, so slots 80..82 get nothing added.
    if (variant == WriterVariant::kSingle) {
        conversion.extensionTimeUs = uint32_t(setup.extensionTimeUs);
        conversion.extensionWaitTimeUs = uint32_t(setup.extensionWaitTimeUs);
    }
    const PmtTable table = ConvertPmtTable(LoadPmtTable(s.parameterSet), conversion);
    auto area = image.subspan<set::kPmtTable, 4 * set::kPmtSlots>();
    for (size_t slot = 0; slot < table.size(); ++slot) {
        // Converted values may be negative; their bit pattern is stored as is.
        PutLe32At(area, 4 * slot, static_cast<uint32_t>(table[slot]));
    }
}

void WriteDataBlocks(const ParameterSelection& s, SettingImageSpan image) {
    // An absent block leaves its area of the setting image untouched.
    if (s.dataBlockA) {
        PutBytes<set::kExtraBlockA, set::kExtraBlockASize>(image, std::span(*s.dataBlockA));
    }
    if (s.dataBlockB) {
        PutBytes<set::kExtraBlockB, set::kExtraBlockBSize>(image, std::span(*s.dataBlockB));
    }
    if (s.dataBlockC) {
        PutBytes<set::kExtraBlockC, set::kExtraBlockCSize>(image, std::span(*s.dataBlockC));
    }
}

}  // namespace

BuildResult BuildSettingImage(const SetupRecord& setup, std::span<const uint8_t> parameterImage,
                              SettingImageSpan settingImage, const BuildEnvironment& environment) {
    const SetupMessenger messenger(environment.language, environment.messages);
    // Each refusal carries its outcome, the fault's text and the message the messenger reports for
    // it.
    auto refuse = [&](BuildOutcome outcome, const SetupFault& fault) {
        return BuildResult{outcome, fault.text, messenger.Report(fault)};
    };
    const WriterVariant variant = environment.variant;

    // Everything that can refuse without the operator's next step is checked before writing.
    if (auto problem = CheckSettingFileName(setup.settingFileName)) {
        return refuse(BuildOutcome::kRefused, Fault(*problem));
    }
    SelectionResult selected = SelectDevice(parameterImage, setup.deviceIndex);
    if (auto* fault = std::get_if<SetupFault>(&selected)) {
        return refuse(BuildOutcome::kRefused, *fault);
    }
    const ParameterSelection& s = std::get<ParameterSelection>(selected);
    if (auto fault = CheckBlockPositions(setup, s)) return refuse(BuildOutcome::kRefused, *fault);
    auto clocks = ClocksOf(setup);
    if (auto* fault = std::get_if<SetupFault>(&clocks)) {
        return refuse(BuildOutcome::kRefused, *fault);
    }

    WriteIdentity(setup, s, variant, settingImage);

    auto resetVector = ParseResetVector(setup.resetVectorText, s.device.addressLimit);
    if (!resetVector) {
        // The identity section is already written when this refusal returns.
        return refuse(BuildOutcome::kResetVectorRejected, Fault(SetupText::kResetVectorRejected));
    }
    WriteTargetSetup(setup, s, *resetVector, variant, settingImage);
    if (variant == WriterVariant::kSingle) {
        if (auto fault = CheckExtensionTimes(setup)) {
            // The identity and target setup sections are already written at this point.
            return refuse(BuildOutcome::kExtensionTimeRejected, *fault);
        }
        WriteExtensionTimes(uint32_t(setup.extensionTimeUs), uint32_t(setup.extensionWaitTimeUs),
                            settingImage);
    } else {
        // Writers other than the single one always get zero extension times.
        WriteExtensionTimes(0, 0, settingImage);
    }

    WriteInterface(s, settingImage);
    WriteDevice(setup, s, settingImage);
    WriteBlockArea(s, settingImage);
    // ClocksOf succeeded above, so the variant holds Clocks here.
    WritePmtTable(setup, s, std::get<Clocks>(clocks), variant, settingImage);
    WriteDataBlocks(s, settingImage);
    return BuildResult{};
}

BuildResult BuildSettingImage(const SetupRecord& setup, SessionBlock& session,
                              const BuildEnvironment& environment) {
    // The parameter image is taken as QelFILE_IMAGE_SIZE bytes of the session block, and the
    // setting image is written in place inside the same session.
    std::span<const uint8_t> parameterImage(session.Parameters.Image, QelFILE_IMAGE_SIZE);
    return BuildSettingImage(setup, parameterImage, SettingImageSpan(session.SettingImage),
                             environment);
}

}  // namespace qel::setup
