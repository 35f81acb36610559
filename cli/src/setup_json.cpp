/*
 * Builds a set-up record from an operator's JSON object, checked against a parameter image.
 * SetupFromJson first checks the document as a whole, resolves the device and seeds the record
 * from the parameter header and that device's record. It then passes each JSON member to a reader
 * from a table keyed by member name; each reader checks one value and writes it into the record in
 * place. The first fault ends the walk and is returned with the member's name and the details its
 * reason text needs, so no partly read record is returned. The multiplier is derived from its code
 * last, after every member has been applied.
 */
#include "setup_json.h"

#include <cmath>
#include <functional>
#include <optional>

#include "setup/option_bytes.h"
#include "setup/parameter_image.h"

namespace qelcli {
namespace {

namespace setup = qel::setup;
namespace prm = qel::setup::prm;

using Fault = std::optional<SetupJsonFault>;

// Wraps a fault in the optional that every reader returns; an empty optional means the value was
// accepted and written.
Fault FaultAt(std::string field, Text reason, std::vector<std::string> details = {}) {
    return SetupJsonFault{std::move(field), reason, std::move(details)};
}

// A non-number gets the number fault. A number that IntegerOf turns into no value, or one outside
// low..high inclusive, gets the whole-number fault carrying both bounds, e.g. "0" and "255". out
// is written only on success.
Fault ReadInteger(const Json& value, const std::string& field, int64_t low, int64_t high,
                  int64_t& out) {
    if (!value.is_number()) return FaultAt(field, Text::kSetupNumberExpected);
    auto integer = IntegerOf(value);
    if (!integer || *integer < low || *integer > high) {
        return FaultAt(field, Text::kSetupWholeNumberExpected,
                       {std::to_string(low), std::to_string(high)});
    }
    out = *integer;
    return std::nullopt;
}

// Narrows the checked integer into the field's own type; the bounds each caller passes are what
// keep the value within T, because the cast itself does no checking.
template <typename T>
Fault ReadNumberInto(const Json& value, const std::string& field, int64_t low, int64_t high,
                     T& out) {
    int64_t integer = 0;
    if (Fault fault = ReadInteger(value, field, low, high, integer)) return fault;
    out = static_cast<T>(integer);
    return std::nullopt;
}

Fault ReadBool(const Json& value, const std::string& field, bool& out) {
    if (!value.is_boolean()) return FaultAt(field, Text::kSetupTrueFalseExpected);
    out = value.get<bool>();
    return std::nullopt;
}

Fault ReadText(const Json& value, const std::string& field, std::string& out) {
    if (!value.is_string()) return FaultAt(field, Text::kSetupTextExpected);
    out = value.get<std::string>();
    return std::nullopt;
}

// One accepted word of a choice field and the enumerator it selects.
template <typename E>
struct Choice {
    const char* word;
    E value;
};

// Matches the value exactly, case included, against each word in order; a non-string value matches
// none. The fault lists every word quoted and comma-separated, e.g. "target", "3.3V", "5V" for the
// supply choice.
template <typename E, size_t N>
Fault ReadChoice(const Json& value, const std::string& field, const Choice<E> (&choices)[N],
                 E& out) {
    std::string words;
    for (const auto& choice : choices) {
        if (value.is_string() && value.get_ref<const std::string&>() == choice.word) {
            out = choice.value;
            return std::nullopt;
        }
        words += words.empty() ? "" : ", ";
        words += std::string("\"") + choice.word + "\"";
    }
    return FaultAt(field, Text::kSetupChoiceExpected, {words});
}

constexpr Choice<setup::ClockSource> kClockSources[] = {
    {"list", setup::ClockSource::kFromList},
    {"target", setup::ClockSource::kOnTarget},
};
constexpr Choice<setup::OperationMode> kOperations[] = {
    {"chip", setup::OperationMode::kChip},
    {"block", setup::OperationMode::kBlock},
};
constexpr Choice<setup::SupplyVoltage> kSupplies[] = {
    {"target", setup::SupplyVoltage::kTarget},
    {"3.3V", setup::SupplyVoltage::k3V3},
    {"5V", setup::SupplyVoltage::k5V},
};
constexpr Choice<setup::ButtonOperation> kButtons[] = {
    {"nothing", setup::ButtonOperation::kNothing},
    {"epv", setup::ButtonOperation::kEpv},
    {"verify", setup::ButtonOperation::kVerifyOnly},
    {"erase", setup::ButtonOperation::kEraseOnly},
    {"blank-check", setup::ButtonOperation::kBlankCheckOnly},
};

// "2.5" reads as code 0x25: the integer part and the tenths, one nibble each, as the operator
// sees multipliers listed.
Fault ReadMultiplier(const Json& value, const std::string& field, uint8_t& code) {
    std::string text;
    if (value.is_string()) {
        text = value.get<std::string>();
    } else if (value.is_number()) {
        // A number is first rounded to tenths and rewritten as text, so 2.5 becomes "2.5" and
        // 12.34 becomes "12.3"; a number below 0 or above 15.9 leaves the text empty, which fails
        // the digit check below.
        const double tenths = std::round(value.get<double>() * 10);
        if (tenths >= 0 && tenths <= 159)
            text = std::to_string(int(tenths) / 10) + "." + std::to_string(int(tenths) % 10);
    }
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    // Without a dot the tenths are zero, so "3" gives code 0x30; a second dot ends up in the
    // tenths part and fails the digit check.
    const std::string tenth = dot == std::string::npos ? "0" : text.substr(dot + 1);
    const auto digitsOnly = [](const std::string& s) {
        return !s.empty() && s.size() <= 2 &&
               s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (digitsOnly(whole) && digitsOnly(tenth)) {
        const int high = std::stoi(whole);
        const int low = std::stoi(tenth);
        // Each part must fit a nibble; a string tenths part of up to two digits is accepted up to
        // 15, so "2.12" gives 0x2C.
        if (high <= 15 && low <= 15) {
            code = uint8_t(high << 4 | low);
            return std::nullopt;
        }
    }
    return FaultAt(field, Text::kSetupMultiplierExpected);
}

// The device: its record index, or the device name shown in the device list.
Fault ReadDevice(const Json& value, std::span<const uint8_t> image, uint8_t& index) {
    // Only usable indices are offered; one whose record cannot be read is skipped, so it is
    // neither matched nor listed.
    const auto usable = prm::UsableDeviceIndices(image);
    std::string names;
    for (uint8_t i : usable) {
        auto record = prm::ReadDeviceRecord(image, i);
        if (!record) continue;
        if (value.is_string() && record->name == value.get_ref<const std::string&>()) {
            index = i;
            return std::nullopt;
        }
        // A number matches the record index itself, not a position in the list of offered devices.
        if (value.is_number() && IntegerOf(value) == int64_t(i)) {
            index = i;
            return std::nullopt;
        }
        names += names.empty() ? "" : ", ";
        names += std::to_string(i) + " \"" + record->name + "\"";
    }
    // With no readable usable device the fault says so; otherwise it lists each offered device as
    // its index and quoted name, e.g. 0 "A", 3 "B".
    return names.empty() ? FaultAt("device", Text::kSetupNoDevices)
                         : FaultAt("device", Text::kSetupDevicesOffered, {names});
}

// The parameter header and the chosen device's record that together seed a fresh set-up.
struct Defaults {
    prm::ParameterHeader header;
    prm::DeviceRecord device;
};

// A fresh set-up for the device: the parameter file's defaults, the whole block range.
setup::SetupRecord FreshSetup(const Defaults& d, uint8_t deviceIndex) {
    setup::SetupRecord r;
    r.deviceIndex = deviceIndex;
    r.oscillatorHz = d.header.defaultOscillatorHz;
    r.multiplierCode = prm::DefaultMultiplierCode(d.header);
    r.serialClockHz = d.header.defaultSerialClockHz;
    r.baudRate = d.header.defaultBaud;
    r.operationMode = setup::OperationMode::kChip;
    r.startBlock = 0;
    // The block range spans the whole device: 64 blocks give 0..63, and a count of 0 gives 0..0.
    r.endBlock = int16_t(std::max<int>(d.device.blockCount - 1, 0));
    r.fsBlockStart = 0;
    r.fsBlockEnd = r.endBlock;
    r.commandOptions = setup::CommandOptionsFromByte(d.header.defaultCommandOptions);
    // Bits 0x01 through 0x10 of the default security byte fill the five checks in the order
    // SecurityChecks declares them.
    const uint8_t boxes = d.header.defaultSecurity;
    r.security = {bool(boxes & 0x01), bool(boxes & 0x02), bool(boxes & 0x04), bool(boxes & 0x08),
                  bool(boxes & 0x10)};
    return r;
}

using MemberReader = std::function<Fault(const Json&, setup::SetupRecord&)>;

// One accepted JSON key: singleOnly marks a field that is refused under gang, and read checks the
// value and writes it into the record.
struct Member {
    const char* key;
    bool singleOnly;
    MemberReader read;
};

// Binds a member pointer, its bounds and its key into a reader, so each table row states its
// field, range and key once.
template <typename Field>
MemberReader Integer(Field setup::SetupRecord::*field, int64_t low, int64_t high, const char* key) {
    return [=](const Json& v, setup::SetupRecord& r) {
        return ReadNumberInto(v, key, low, high, r.*field);
    };
}

MemberReader Flag(bool setup::SetupRecord::*field, const char* key) {
    return [=](const Json& v, setup::SetupRecord& r) { return ReadBool(v, key, r.*field); };
}

// Reads a nested object of true/false flags into one group of the record. Each key must name a
// listed flag, and faults name the full path, e.g. "security.read_disabled". Flags left out keep
// the value from the fresh set-up.
template <typename Group>
MemberReader FlagGroup(Group setup::SetupRecord::*group, const char* key,
                       std::vector<std::pair<const char*, bool Group::*>> flags) {
    return [=](const Json& v, setup::SetupRecord& r) -> Fault {
        if (!v.is_object()) return FaultAt(key, Text::kSetupFlagsExpected);
        for (const auto& member : v.items()) {
            const std::string& name = member.key();
            const Json& value = member.value();
            const std::string field = std::string(key) + "." + name;
            bool found = false;
            for (const auto& [flagName, flag] : flags) {
                if (name != flagName) continue;
                found = true;
                if (Fault fault = ReadBool(value, field, r.*group.*flag)) return fault;
            }
            if (!found) return FaultAt(field, Text::kSetupUnknownMember);
        }
        return std::nullopt;
    };
}

// Built once, on first use. Both "multiplier" and "multiplier_code" write multiplierCode, which is
// why SetupFromJson refuses a document that has both. "device" is absent because it is resolved
// before this table is used. The last five rows are single-writer only.
const std::vector<Member>& Members() {
    using R = setup::SetupRecord;
    static const std::vector<Member> members = {
        {"name", false, [](const Json& v, R& r) { return ReadText(v, "name", r.settingFileName); }},
        {"oscillator_hz", false, Integer(&R::oscillatorHz, 1, INT32_MAX, "oscillator_hz")},
        {"clock_source", false,
         [](const Json& v, R& r) {
             return ReadChoice(v, "clock_source", kClockSources, r.clockSource);
         }},
        {"multiplier", false,
         [](const Json& v, R& r) { return ReadMultiplier(v, "multiplier", r.multiplierCode); }},
        {"multiplier_code", false, Integer(&R::multiplierCode, 0, 255, "multiplier_code")},
        {"serial_clock_hz", false, Integer(&R::serialClockHz, 0, INT32_MAX, "serial_clock_hz")},
        {"baud_rate", false, Integer(&R::baudRate, 0, INT32_MAX, "baud_rate")},
        {"operation", false,
         [](const Json& v, R& r) {
             return ReadChoice(v, "operation", kOperations, r.operationMode);
         }},
        {"start_block", false, Integer(&R::startBlock, 0, INT16_MAX, "start_block")},
        {"end_block", false, Integer(&R::endBlock, 0, INT16_MAX, "end_block")},
        {"block_address_display", false, Flag(&R::blockAddressDisplay, "block_address_display")},
        {"command_options", false,
         FlagGroup(
             &R::commandOptions, "command_options",
             {{"blank_check_before_erase", &setup::CommandOptions::blankCheckBeforeErase},
              {"read_verify_after_program", &setup::CommandOptions::readVerifyAfterProgram},
              {"security_flag_after_program", &setup::CommandOptions::securityFlagAfterProgram},
              {"checksum_after_program", &setup::CommandOptions::checksumAfterProgram}})},
        {"security", false,
         FlagGroup(&R::security, "security",
                   {{"chip_erase_disabled", &setup::SecurityChecks::chipEraseDisabled},
                    {"block_erase_disabled", &setup::SecurityChecks::blockEraseDisabled},
                    {"program_disabled", &setup::SecurityChecks::programDisabled},
                    {"read_disabled", &setup::SecurityChecks::readDisabled},
                    {"boot_block_reprogramming_disabled",
                     &setup::SecurityChecks::bootBlockReprogrammingDisabled}})},
        {"reset_vector", false,
         [](const Json& v, R& r) { return ReadText(v, "reset_vector", r.resetVectorText); }},
        {"boot_block_end", false, Integer(&R::bootBlockEnd, 0, 255, "boot_block_end")},
        {"fs_block_start", false, Integer(&R::fsBlockStart, 0, INT16_MAX, "fs_block_start")},
        {"fs_block_end", false, Integer(&R::fsBlockEnd, 0, INT16_MAX, "fs_block_end")},
        {"protection_address_display", false,
         Flag(&R::protectionAddressDisplay, "protection_address_display")},
        {"supply_voltage", true,
         [](const Json& v, R& r) {
             return ReadChoice(v, "supply_voltage", kSupplies, r.supplyVoltage);
         }},
        {"log_recording", true, Flag(&R::logRecording, "log_recording")},
        {"button_operation", true,
         [](const Json& v, R& r) {
             return ReadChoice(v, "button_operation", kButtons, r.buttonOperation);
         }},
        {"extension_time_us", true, Integer(&R::extensionTimeUs, 0, 4000000, "extension_time_us")},
        {"extension_wait_time_us", true,
         Integer(&R::extensionWaitTimeUs, 0, 4000000, "extension_wait_time_us")},
    };
    return members;
}

}  // namespace

// Passes the first three details as the text's placeholders and fills missing ones with empty
// text; details beyond three are not shown.
std::string ReasonText(const SetupJsonFault& fault, Language language) {
    const auto& d = fault.details;
    return Say(fault.reason, language,
               {d.size() > 0 ? d[0] : "", d.size() > 1 ? d[1] : "", d.size() > 2 ? d[2] : ""});
}

SetupJsonResult SetupFromJson(const Json& root, std::span<const uint8_t> parameterImage,
                              bool gang) {
    // These document-level checks come before the parameter image is read, so a missing name or
    // device is reported even when the image is short.
    if (!root.is_object()) return SetupJsonFault{"", Text::kSetupNotAnObject};
    if (!root.contains("name")) return SetupJsonFault{"name", Text::kSetupNameMissing};
    const auto device = root.find("device");
    if (device == root.end()) return SetupJsonFault{"device", Text::kSetupDeviceMissing};

    auto header = prm::ReadParameterHeader(parameterImage);
    if (!header) return SetupJsonFault{"", Text::kSetupParameterFileShort};
    uint8_t deviceIndex = 0;
    // The device is resolved before any other member is read, because the defaults come from its
    // record.
    if (Fault fault = ReadDevice(*device, parameterImage, deviceIndex)) return *fault;
    auto record = prm::ReadDeviceRecord(parameterImage, deviceIndex);
    if (!record) return SetupJsonFault{"device", Text::kSetupDeviceOutside};

    setup::SetupRecord result = FreshSetup({*header, *record}, deviceIndex);
    // Giving both spellings of the multiplier is refused before any member is applied, since
    // either one alone sets the same code.
    if (root.contains("multiplier") && root.contains("multiplier_code"))
        return SetupJsonFault{"multiplier", Text::kSetupMultiplierTwice};
    // Members are applied in the order the JSON object yields them; the first unknown key,
    // single-writer key under gang, or bad value ends the call.
    for (const auto& item : root.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        if (key == "device") continue;
        const Member* member = nullptr;
        for (const Member& candidate : Members())
            if (key == candidate.key) member = &candidate;
        if (!member) return SetupJsonFault{key, Text::kSetupUnknownMember};
        // Under gang a single-writer field is reported as a fault, so it is never silently
        // dropped.
        if (member->singleOnly && gang) return SetupJsonFault{key, Text::kSetupSingleWriterOnly};
        if (Fault fault = member->read(value, result)) return *fault;
    }
    // The multiplier value follows the final code, whether that code came from the defaults,
    // "multiplier" or "multiplier_code".
    result.multiplier = setup::MultiplierFromCode(result.multiplierCode);
    return result;
}

}  // namespace qelcli
