// The operator's set-up: what the setup dialog (or the command line) collects and
// BuildSettingImage turns into a setting image together with the parameter image.
#pragma once

#include <cstdint>
#include <string>

#include "setup/setup_types.h"

namespace qel::setup {

struct SetupRecord {
    std::string settingFileName;  // 1..32 bytes, not only blanks
    uint8_t deviceIndex = 0;      // index of the DeviceRecord (0..31), not its list position

    // Target clock. With ClockSource::kOnTarget the front end puts the typed, checked value here.
    int32_t oscillatorHz = 0;
    ClockSource clockSource = ClockSource::kFromList;
    uint8_t multiplierCode = 0x10;  // high nibble integer part, low nibble tenths
    float multiplier = 1.0f;        // MultiplierFromCode(multiplierCode)

    int32_t serialClockHz = 0;  // clocked serial interfaces
    int32_t baudRate = 0;       // UART interfaces; also picks the character time

    OperationMode operationMode = OperationMode::kChip;
    int16_t startBlock = 0;  // positions in the device's block list
    int16_t endBlock = 0;
    bool blockAddressDisplay = false;

    CommandOptions commandOptions;
    SecurityChecks security;
    std::string resetVectorText;  // hexadecimal, as typed

    uint8_t bootBlockEnd = 0;
    int16_t fsBlockStart = 0;
    int16_t fsBlockEnd = 0;
    bool protectionAddressDisplay = false;

    // Single writer only; the gang writer never writes them.
    SupplyVoltage supplyVoltage = SupplyVoltage::kTarget;
    bool logRecording = false;
    ButtonOperation buttonOperation = ButtonOperation::kNothing;
    int32_t extensionTimeUs = 0;      // 0..4000000
    int32_t extensionWaitTimeUs = 0;  // 0..4000000
};

// The decimal reading of a multiplier code: "%d.%d" of its two nibbles, so 0x25 is 2.5 and
// 0x1A reads as "1.10", i.e. 1.1.
float MultiplierFromCode(uint8_t code);

}  // namespace qel::setup
