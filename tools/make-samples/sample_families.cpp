// The sample parameter files and the setting files built from them (their set-ups are in
// sample_setups.cpp). The values are plausible for the
// device families, and chosen so that the setting images exercise the builder: a multiplier,
// both settings of the base-clock twin flag, character times, devices that do not start at
// block table entry 0, parameter sets with and without data blocks, and small operation ranges
// so that simulated programming stays quick.
#include "make-samples/sample_model.h"
#include "make-samples/sample_setups.h"

namespace samples {
namespace {

using qel::setup::WriterVariant;

// Put into entries 50 to 52 of a parameter set in place of a data block offset. kNone16 sets only
// the low 16 bits and kNone32 all 32. Wherever entry 52 has no offset in this table, it takes
// kNone32.
constexpr uint32_t kNone16 = 0x0000FFFF;
constexpr uint32_t kNone32 = 0xFFFFFFFF;

// Rows: interfaces {code, kind, flags, fixed oscillator, name}; devices {record, signature,
// name, address limit, block size, block count, parameter set, carried values}; data blocks
// {offset, size, pattern seed}.
std::vector<SampleSpec> MakeSamples() {
    // Filled in family order, and AllSampleFiles walks AllSamples in this order, so the files of
    // family 1 come first.
    std::vector<SampleSpec> all;

    // Family 1 has two interfaces and three devices whose record indices skip 2. Each address
    // limit follows from the blocks: 16 x 0x400 = 0x4000 gives 0x3FFF, and 60 x 0x400 = 0xF000
    // gives 0xEFFF. FirstBlockIndex puts QF1-060A at block 16 + 32 = 48; the single-writer setting
    // selects it with deviceIndex 3, matching its record index, and programs blocks 4 to 59. Only
    // QF1-060A uses parameter set 2, whose four entries give no offset in entries 50 and 52 and
    // the 0x3400 block in entry 51. Every entry it leaves out takes the neutral value from
    // ParameterValue, not the value in set 1.
    all.push_back(SampleSpec{
        .fileStem = "family1",
        .fileNumber = 1001,
        .fileName = "QF1 SAMPLE UART/CSI",
        .family = 1,
        .subKind = 4,
        .readProtection = 1,
        .multiplierCodes = {0x20, 0x40, 0, 0, 0, 0, 0, 0},
        .maxOperatingClockHz = 20000000,
        .maxOscillatorHz = 10000000,
        .minOscillatorHz = 2000000,
        .defaultCommandOptions = 0x03,
        .defaultSecurity = 0x00,
        .settingByte = 0x01,
        .maxSerialClockHz = 2500000,
        .minSerialClockHz = 4000,
        .maxBaud = 153600,
        .minBaud = 9600,
        .defaultOscillatorHz = 5000000,
        .defaultSerialClockHz = 1000000,
        .defaultBaud = 115200,
        .interfaceIndex = 0,
        .interfaces = {{0x01, 3, 0x00, 0, "UART TxD/RxD"}, {0x02, 1, 0x00, 0, "CSI SI/SO/SCK"}},
        .devices =
            {{0, {0x10, 0x16, 0x01}, "QF1-016A", 0x3FFF, 0x400, 16, 1, {0x0000, 0x3FFF, 0x80, 0}},
             {1, {0x10, 0x32, 0x01}, "QF1-032A", 0x7FFF, 0x400, 32, 1, {0x0000, 0x7FFF, 0x80, 0}},
             {3, {0x10, 0x60, 0x02}, "QF1-060A", 0xEFFF, 0x400, 60, 2, {0x0000, 0xEFFF, 0x80, 1}}},
        .parameterSets = {{{{0, 2000},
                            {2, 1000},
                            {5, 50000},
                            {9, 0x12345678},
                            {50, 0x3000},
                            {51, 0x3080},
                            {52, 0x3200},
                            {62, 10000},
                            {63, 10000},
                            {80, 100000},
                            {81, 100000},
                            {82, 1000},
                            {83, 3000000},
                            {91, 400000}}},
                          {{{50, kNone16}, {51, 0x3400}, {52, kNone32}, {83, 500000}}}},
        .dataBlocks =
            {{0x3000, 120, 0xA1}, {0x3080, 360, 0xB1}, {0x3200, 32, 0xC1}, {0x3400, 360, 0xB2}},
        .settings =
            {{"family1", WriterVariant::kGang, Family1Setup(),
              "QF1-016A, chip 0x0000-0x3FFF, UART 153600 Bd, 5 MHz x 2.0 (gang writer)"},
             {"family1-single", WriterVariant::kSingle, Family1SingleSetup(),
              "QF1-060A, blocks 4-59 (range end 0xEFFF), UART 115200 Bd, 5 V, log, button EPV "
              "(single writer)"}},
    });

    // Family 2 has no multiplier codes, no serial clock range and one interface. Its block size is
    // 0x2000, so 16 blocks end at 0x1FFFF and the setting's blocks 0 to 7 cover 0x00000 to
    // 0x0FFFF. Its single parameter set gives no offset in entry 51, and the two data blocks match
    // the offsets 0x3000 and 0x3100 in entries 50 and 52.
    all.push_back(SampleSpec{
        .fileStem = "family2",
        .fileNumber = 2001,
        .fileName = "QF2 SAMPLE UART",
        .family = 2,
        .subKind = 2,
        .readProtection = 0,
        .multiplierCodes = {0, 0, 0, 0, 0, 0, 0, 0},
        .maxOperatingClockHz = 16000000,
        .maxOscillatorHz = 8000000,
        .minOscillatorHz = 6000000,
        .defaultCommandOptions = 0x01,
        .defaultSecurity = 0x00,
        .settingByte = 0x00,
        .maxSerialClockHz = 0,
        .minSerialClockHz = 0,
        .maxBaud = 115200,
        .minBaud = 86400,
        .defaultOscillatorHz = 6000000,
        .defaultSerialClockHz = 6000000,
        .defaultBaud = 86400,
        .interfaceIndex = 0,
        .interfaces = {{0x11, 3, 0x00, 0, "UART 2-wire"}},
        .devices =
            {{0, {0x20, 0x12, 0x80}, "QF2-128B", 0x1FFFF, 0x2000, 16, 1, {0x0000, 0x1FFFF, 0, 0}},
             {1, {0x20, 0x25, 0x60}, "QF2-256B", 0x3FFFF, 0x2000, 32, 1, {0x0000, 0x3FFFF, 0, 0}}},
        .parameterSets = {{{{0, 40000},
                            {2, 1000},
                            {5, 500},
                            {50, 0x3000},
                            {51, kNone16},
                            {52, 0x3100},
                            {80, 100000},
                            {81, 3000000},
                            {91, 20000}}}},
        .dataBlocks = {{0x3000, 120, 0xA2}, {0x3100, 32, 0xC2}},
        .settings =
            {{"family2", WriterVariant::kGang, Family2Setup(),
              "QF2-128B, blocks 0-7 (0x00000-0x0FFFF), UART 86400 Bd, 6 MHz (gang writer)"}},
    });

    // Family 3's one interface carries a fixed 8 MHz oscillator, which is also the default
    // oscillator and the oscillator of its setting. Multiplier code 0x25 is the one Family3Setup
    // pairs with 2.5. QF3-128C starts at block index 64 and uses parameter set 2, which gives no
    // offset in any of entries 50 to 52, so none of the three data blocks is named for it.
    all.push_back(SampleSpec{
        .fileStem = "family3",
        .fileNumber = 3001,
        .fileName = "QF3 SAMPLE 1-WIRE UART",
        .family = 3,
        .subKind = 1,
        .readProtection = 0,
        .multiplierCodes = {0x25, 0, 0, 0, 0, 0, 0, 0},
        .maxOperatingClockHz = 20000000,
        .maxOscillatorHz = 10000000,
        .minOscillatorHz = 4000000,
        .defaultCommandOptions = 0x0B,
        .defaultSecurity = 0x00,
        .settingByte = 0x02,
        .maxSerialClockHz = 0,
        .minSerialClockHz = 0,
        .maxBaud = 300000,
        .minBaud = 100000,
        .defaultOscillatorHz = 8000000,
        .defaultSerialClockHz = 0,
        .defaultBaud = 300000,
        .interfaceIndex = 0,
        .interfaces = {{0x21, 4, 0x07, 8000000, "UART 1-wire"}},
        .devices =
            {{0, {0x30, 0x06, 0x40}, "QF3-064C", 0xFFFF, 0x400, 64, 1, {0x0000, 0xFFFF, 0x40, 0}},
             {1,
              {0x30, 0x12, 0x80},
              "QF3-128C",
              0x1FFFF,
              0x400,
              128,
              2,
              {0x0000, 0x1FFFF, 0x40, 0}}},
        .parameterSets = {{{{0, 2000},
                            {2, 2000},
                            {5, 40000},
                            {50, 0x3000},
                            {51, 0x3080},
                            {52, 0x3200},
                            {62, 20000},
                            {80, 100000},
                            {81, 50000},
                            {91, 400000}}},
                          {{{50, kNone16}, {51, kNone16}, {52, kNone32}}}},
        .dataBlocks = {{0x3000, 120, 0xA3}, {0x3080, 360, 0xB3}, {0x3200, 32, 0xC3}},
        .settings =
            {{"family3", WriterVariant::kGang, Family3Setup(),
              "QF3-064C, chip 0x0000-0xFFFF, UART 300000 Bd, fixed 8 MHz x 2.5 (gang writer)"}},
    });
    return all;
}

}  // namespace

// Built once, on the first call, by MakeSamples. C++ initialises a function-local static only once
// even with concurrent callers, and later calls return the same vector, so the Family*Setup
// functions also run only once here.
const std::vector<SampleSpec>& AllSamples() {
    static const std::vector<SampleSpec> samples = MakeSamples();
    return samples;
}

}  // namespace samples
