// Fuzz target: a parameter file read from disk as the application reads it, its check, every
// reader of its fields, and a setting image built from it with a set-up taken from the input's
// first bytes (the rest of the input is the file).
#include <algorithm>
#include <cstring>
#include <memory>

#include "devctl/qel.h"
#include "memory_file.h"
#include "setup/earlier_layout.h"
#include "setup/parameter_image.h"
#include "setup/parameter_image_check.h"
#include "setup/setting_builder.h"
#include "targets.h"
#include "util/byte_io.h"

namespace qelfuzz {
namespace {

using namespace qel::setup;

// Bytes of the input that choose the set-up; the file follows them.
constexpr size_t kSetupBytes = 47;

// Deleter that hands the record back through QelFreePRM, so each early return of ParameterSetting
// releases what QelReadPRM allocated.
struct FreePrm {
    void operator()(ParameterRecord* record) const { QelFreePRM(record); }
};

// Reads the set-up in a fixed order that consumes exactly kSetupBytes: four single bytes, three
// 32-bit values, four 16-bit values, five more single bytes, two 32-bit values, three single bytes
// and the 8-byte vector (4+12+8+5+8+3+8 = 47). Adding, removing or resizing a read means changing
// kSetupBytes to match.
SetupRecord SetupFrom(qel::ByteReader& in, WriterVariant& variant, Language& language,
                      uint8_t& earlierMarker, uint8_t& earlierPosition) {
    SetupRecord s;
    const uint8_t flags = *in.u8();
    // Each bit of the first byte picks one of two choices. Bit 7 picks the earlier-layout marker
    // (1 or 2), which ParameterSetting later writes into byte 0 of the setting image.
    variant = flags & 0x01 ? WriterVariant::kSingle : WriterVariant::kGang;
    language = flags & 0x02 ? Language::kJapanese : Language::kEnglish;
    s.clockSource = flags & 0x04 ? ClockSource::kOnTarget : ClockSource::kFromList;
    s.operationMode = flags & 0x08 ? OperationMode::kBlock : OperationMode::kChip;
    s.blockAddressDisplay = flags & 0x10;
    s.protectionAddressDisplay = flags & 0x20;
    s.logRecording = flags & 0x40;
    earlierMarker = flags & 0x80 ? 1 : 2;
    s.deviceIndex = *in.u8();
    s.multiplierCode = *in.u8();
    s.multiplier = MultiplierFromCode(s.multiplierCode);
    s.bootBlockEnd = *in.u8();
    s.oscillatorHz = int32_t(*in.le32());
    s.serialClockHz = int32_t(*in.le32());
    s.baudRate = int32_t(*in.le32());
    s.startBlock = int16_t(*in.le16());
    s.endBlock = int16_t(*in.le16());
    s.fsBlockStart = int16_t(*in.le16());
    s.fsBlockEnd = int16_t(*in.le16());
    const uint8_t options = *in.u8();
    s.commandOptions = {bool(options & 1), bool(options & 2), bool(options & 4), bool(options & 8)};
    const uint8_t security = *in.u8();
    s.security = {bool(security & 1), bool(security & 2), bool(security & 4), bool(security & 8),
                  bool(security & 16)};
    s.supplyVoltage = SupplyVoltage(*in.u8());
    // The modulo keeps the button operation to five values: a byte of 7, for example, gives 2.
    s.buttonOperation = ButtonOperation(*in.u8() % 5);
    s.extensionTimeUs = int32_t(*in.le32());
    s.extensionWaitTimeUs = int32_t(*in.le32());
    // The name is 0 to 39 copies of one fill byte. A length byte of 85 gives 85 % 40 = 5
    // characters. A fill of 0 becomes 'N', so the name never holds a NUL.
    const uint8_t nameLength = *in.u8() % 40;
    const uint8_t nameFill = *in.u8();
    s.settingFileName.assign(nameLength, char(nameFill ? nameFill : 'N'));
    earlierPosition = *in.u8();
    // The text stops at the first zero byte, so eight nonzero bytes give an eight-character vector
    // and a leading zero gives an empty one.
    auto vector = *in.take(8);  // the reset vector as typed, up to its first NUL
    s.resetVectorText.assign(vector.begin(), std::find(vector.begin(), vector.end(), 0));
    return s;
}

// Every field reader of the setup dialog, over the image as it is.
void ReadEveryField(std::span<const uint8_t> image) {
    (void)ParameterImageCrc(image);
    (void)CheckParameterImage(image);
    // The default multiplier is asked for only when a header could be read at all.
    if (auto header = prm::ReadParameterHeader(image)) (void)prm::DefaultMultiplierCode(*header);
    // The loops run up to and including the record count, so each reader is also given the first
    // index past its table.
    for (size_t i = 0; i <= prm::kInterfaceRecordCount; ++i)
        (void)prm::ReadInterfaceRecord(image, i);
    for (size_t i = 0; i <= prm::kDeviceRecordCount; ++i) (void)prm::ReadDeviceRecord(image, i);
    (void)prm::UsableDeviceIndices(image);
}

}  // namespace

// Splits the input into a set-up (first 47 bytes) and a parameter file, and checks that the file
// reads back byte for byte with a zero tail. It then reads every field twice and builds a setting
// image into a shared session.
std::string ParameterSetting(Input input) {
    // An input too short for the set-up is not a fault, only uninteresting.
    if (input.size() < kSetupBytes) return {};
    qel::ByteReader in(input.first(kSetupBytes));
    WriterVariant variant;
    Language language;
    uint8_t earlierMarker = 0, earlierPosition = 0;
    const SetupRecord setup = SetupFrom(in, variant, language, earlierMarker, earlierPosition);

    MemoryFile file(input.subspan(kSetupBytes));
    if (!file.ok()) return {};
    std::unique_ptr<ParameterRecord, FreePrm> record(QelReadPRM(file.path(), 0));
    const size_t fileSize = input.size() - kSetupBytes;
    // A failed read counts as a fault only for a file that fits QelPRM_IMAGE_AREA. A larger file
    // may be refused.
    if (!record) return fileSize <= QelPRM_IMAGE_AREA ? "a file that fits was not read" : "";
    if (record->ImageLength != fileSize) return "image length is not the file size";
    if (!std::equal(input.begin() + kSetupBytes, input.end(), record->Image))
        return "the image is not the file";
    // Image is a fixed array, and every byte past the file's length must be zero.
    if (std::any_of(record->Image + fileSize, std::end(record->Image), [](uint8_t b) { return b; }))
        return "bytes after the file are not zero";

    // The exact file, and the fixed-size view the application takes of the session's copy.
    ReadEveryField(std::span(record->Image, fileSize));
    // The second pass reads at the fixed QelFILE_IMAGE_SIZE, so readers also see the zero tail
    // past a short file.
    ReadEveryField(std::span(record->Image, QelFILE_IMAGE_SIZE));

    // One session is allocated once and reused for all inputs. Parameters are overwritten and
    // SettingImage is cleared each time, so only the bytes set below carry input.
    static SessionBlock* session = new SessionBlock();
    session->Parameters = *record;
    session->ParameterLength = record->ImageLength;
    std::memset(session->SettingImage, 0, sizeof session->SettingImage);
    // Byte 0 (marker) and byte 201 (position) are the two bytes ConvertEarlierLayout inspects.
    // Everything else stays zero.
    session->SettingImage[0] = earlierMarker;
    session->SettingImage[201] = earlierPosition;

    // No sink is given, so messages are produced but not shown.
    const SetupMessenger messenger(language, nullptr);
    const std::span<const uint8_t> image(session->Parameters.Image, QelFILE_IMAGE_SIZE);
    (void)ConvertEarlierLayout(SettingImageSpan(session->SettingImage), image, messenger);

    const BuildEnvironment environment{variant, language, nullptr};
    // A copy taken before the build is the reference for checking that a refused build left the
    // setting image untouched.
    static uint8_t before[QelFILE_IMAGE_SIZE];
    std::memcpy(before, session->SettingImage, sizeof before);
    const BuildResult result = BuildSettingImage(setup, *session, environment);
    if (result.outcome == BuildOutcome::kRefused &&
        std::memcmp(before, session->SettingImage, sizeof before) != 0)
        return "a refused build wrote into the setting image";
    // Any outcome that does not build must explain itself in the message.
    if (!result.built() && result.message.empty()) return "a refusal without a message";
    return {};
}

}  // namespace qelfuzz
