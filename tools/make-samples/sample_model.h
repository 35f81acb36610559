// What a sample parameter file holds, in the terms a device description uses; the image writer
// and the text writer lay it out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "setup/setup_record.h"
#include "setup/setup_types.h"

namespace samples {

struct InterfaceSpec {
    uint8_t code;
    uint8_t kind;  // 1, 2 clocked serial; 3, 4 UART
    uint8_t flags;
    int32_t fixedOscillatorHz;
    std::string name;
};

struct DeviceSpec {
    uint8_t recordIndex;
    std::array<uint8_t, 3> signature;
    std::string name;
    uint32_t addressLimit;
    uint32_t blockSize;  // uniform blocks from address 0
    uint16_t blockCount;
    uint8_t parameterSet;  // counted from 1
    std::array<uint32_t, 4> carried;
};

// Entries not listed get a small neutral value; entries 92..99 stay 0.
struct ParameterSetSpec {
    std::vector<std::pair<uint8_t, uint32_t>> entries;
};

struct DataBlockSpec {
    uint32_t offset;
    uint32_t size;
    uint8_t seed;  // the content is a simple pattern from this seed
};

struct SettingRecipe {
    std::string fileStem;  // samples/<fileStem>.set
    qel::setup::WriterVariant variant;
    qel::setup::SetupRecord setup;
    std::string purpose;  // one line for the README and the log
};

struct SampleSpec {
    std::string fileStem;  // samples/<fileStem>.prs and .prm.txt
    uint32_t fileNumber;
    std::string fileName;
    uint8_t family;
    uint8_t subKind;
    uint8_t readProtection;
    std::array<uint8_t, 8> multiplierCodes;
    int32_t maxOperatingClockHz;
    int32_t maxOscillatorHz;
    int32_t minOscillatorHz;
    uint8_t defaultCommandOptions;
    uint8_t defaultSecurity;
    uint8_t settingByte;
    int32_t maxSerialClockHz;
    int32_t minSerialClockHz;
    int32_t maxBaud;
    int32_t minBaud;
    int32_t defaultOscillatorHz;
    int32_t defaultSerialClockHz;
    int32_t defaultBaud;
    uint8_t interfaceIndex;
    std::vector<InterfaceSpec> interfaces;
    std::vector<DeviceSpec> devices;  // in record order
    std::vector<ParameterSetSpec> parameterSets;
    std::vector<DataBlockSpec> dataBlocks;
    std::vector<SettingRecipe> settings;
};

const std::vector<SampleSpec>& AllSamples();

// The block table index of each device: devices take consecutive slices in record order.
uint16_t FirstBlockIndex(const SampleSpec& sample, const DeviceSpec& device);

// The value of a parameter-set entry, explicit or neutral.
uint32_t ParameterValue(const ParameterSetSpec& set, size_t entry);

uint8_t DataBlockByte(const DataBlockSpec& block, size_t i);

}  // namespace samples
