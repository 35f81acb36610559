/*
 * Describes each library operation as a row that the fault tests can run against an in-process
 * simulated writer, and wraps one writer, driver and session into a SimSession. A row's prepare
 * function fills the caller's inputs, and its start function issues the command. AwaitEnd then
 * reads progress records until the final one whose Seq matches the row's state, sending the
 * progress poll itself for device commands. FaultSimOptions builds the writer with a second
 * setting in slot 2 and the chosen faults. StoredFilesOf and FetchedFilesOf capture what the
 * writer holds and what the session fetched, so tests can compare before and after. Run calls
 * Prepare, Start and AwaitEnd in that order on the same session.
 */
#include "sim_operations.h"

#include <gtest/gtest.h>

#include <boost/crc.hpp>
#include <cstring>
#include <stdexcept>

#include "devctl/variant.h"
#include "support/sim_seed.h"

namespace qeltest::faults {
namespace {

using namespace std::chrono_literals;

// On the gang build the firmware update ends with QelSEQ_FIRMUPDATE records, and on the single
// build with QelSEQ_SBUTTONINFO; the firmware row's state must follow this, or AwaitEnd never sees
// its end.
constexpr uint32_t kFirmwareState = qel::kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO;
constexpr std::array<uint8_t, 4> kNewPrmNumber{0x55, 0x66, 0x77, 0x88};

// Each byte i is seed + 13·i modulo 256, so seed 0x31 gives 0x31, 0x3E, 0x4B and so on; the two
// seeds CallerBuffers uses make the image and the firmware differ.
Bytes Blocks(size_t count, uint8_t seed) {
    Bytes bytes(count * QelIMAGE_BLOCK);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(seed + i * 13);
    return bytes;
}

// Non-reflected CRC-32 with polynomial 0x04C11DB7 and with the initial value and final XOR all
// ones, as in the BZIP2 variant; NewImage stores it as the image checksum.
uint32_t Crc32Bzip2(const Bytes& bytes) {
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false> crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

// Both the file image length and the session's parameter length take the size of the generated
// file; the memcpy relies on that file fitting in Parameters.Image.
void NewParameterFile(SessionBlock& s, CallerBuffers&) {
    const Bytes prm = simseed::MakePrm(kNewPrmNumber, "PRM-NEW");
    std::memcpy(s.Parameters.Image, prm.data(), prm.size());
    s.Parameters.ImageLength = s.ParameterLength = uint32_t(prm.size());
}

// The setting goes to slot 3, the slot the slow-receiver test reads back after its sends.
void NewSettingForSlot3(SessionBlock& s, CallerBuffers&) {
    simseed::SettingRecipe recipe;
    recipe.name = "SET-NEW";
    const Bytes setting = simseed::MakeSetting(recipe);
    std::memcpy(s.SettingImage, setting.data(), setting.size());
    s.ActiveSetNumber = 3;
}

// The address range runs from 0 to the last byte of the caller's image, so a buffer of N bytes
// gives end address N-1, and the CRC covers exactly those bytes. The session only gets a pointer
// into CallerBuffers, which lives as long as the SimSession.
void NewImage(SessionBlock& s, CallerBuffers& b) {
    std::strcpy(s.ImageFileName, "NEW.hex");
    s.ImageBuffer = b.image.data();
    s.ImageLength = uint32_t(b.image.size());
    s.ImageStartAddress = 0;
    s.ImageEndAddress = uint32_t(b.image.size() - 1);
    s.ImageCrc = Crc32Bzip2(b.image);
    std::memcpy(s.ImageTimestamp, "20250102030405", 14);
}

void SelectSlot1(SessionBlock& s, CallerBuffers&) {
    s.SelectedSetNumber = 1;
}

// Slot 2 is filled by FaultSimOptions, so the deletion has a setting to remove.
void DeleteSlot2(SessionBlock& s, CallerBuffers&) {
    s.DeleteMode = 0;
    s.DeleteSetNumber = 2;
}

// The constructor makes slot 1 the default; moving it to slot 2, which FaultSimOptions fills,
// makes the change visible.
void DefaultToSlot2(SessionBlock& s, CallerBuffers&) {
    s.DefaultSetNumber = 2;
}

// Reads 0x1000 bytes from socket 1 into the read buffer the constructor lends.
void ReadFirstBlocks(SessionBlock& s, CallerBuffers&) {
    s.ReadLength = 0x1000;
    s.ReadSocket = 1;
}

// A serial number the image range holds, for every socket.
void SerialNumbers(SessionBlock& s, CallerBuffers&) {
    s.SerialStart = 0x0100;
    s.SerialKind = 4;
    s.SerialValue = 0x12345678;
    // The same value goes into the session's serial value and into element 1 of each socket's
    // serial entry.
    for (auto& serial : s.SocketSerials) serial[1] = 0x12345678;
}

// The firmware comes from CallerBuffers (8 blocks seeded 0x77) and goes to target 1.
void WriterFirmware(SessionBlock& s, CallerBuffers& b) {
    s.FirmwareImage = b.firmware.data();
    s.FirmwareLength = uint32_t(b.firmware.size());
    s.FirmwareTarget = 1;
}

// Every operation the library runs, as the application starts it.
const OperationKind kKinds[] = {
    // Transfers and the initialization.
    {"initialization", QelSEQ_START, [](SessionBlock* s) { return QelStartCmd(s, 0); }, nullptr,
     false, CMD_START, CMD_NEXT},
    {"parameter send", QelSEQ_PRMSEND, [](SessionBlock* s) { return QelPRMSend(s, 0); },
     NewParameterFile, false, CMD_PRM_DOWNLOAD, CMD_DATA_PRM},
    {"setting send", QelSEQ_SETSEND, [](SessionBlock* s) { return QelSETSend(s, 0); },
     NewSettingForSlot3, false, CMD_SET_DOWNLOAD, CMD_END},
    {"image download", QelSEQ_HEXDOWNLOAD, [](SessionBlock* s) { return QelHexDownLoad(s, 0); },
     NewImage, false, CMD_HEX_DOWNLOAD, CMD_END},
    {"parameter upload", QelSEQ_PRMUPLOAD, [](SessionBlock* s) { return QelPRMUpLoad(s, 0); },
     nullptr, false, CMD_PRM_UPLOAD, CMD_NEXT},
    {"setting upload", QelSEQ_SETUPLOAD, [](SessionBlock* s) { return QelSETUpLoad(s, 0); },
     SelectSlot1, false, CMD_SET_UPLOAD, CMD_NEXT},
    {"setting and parameter upload", QelSEQ_SETPRMUPLOAD,
     [](SessionBlock* s) { return QelSETPRMUpLoad(s, 0); }, nullptr, false, CMD_SET_UPLOAD,
     CMD_PRM_UPLOAD},
    {"parameter list", QelSEQ_PRMLIST, [](SessionBlock* s) { return QelPRMListUpLoad(s, 0); },
     nullptr, false, CMD_PRM_LIST, CMD_NEXT},
    {"setting list", QelSEQ_SETLIST, [](SessionBlock* s) { return QelSETListUpLoad(s, 0); },
     nullptr, false, CMD_SET_LIST, CMD_NEXT},
    {"both lists", QelSEQ_PRMSETLIST, [](SessionBlock* s) { return QelPRMSETListUpLoad(s, 0); },
     nullptr, false, CMD_PRM_LIST, CMD_SET_LIST},
    {"setting delete", QelSEQ_SETDELETE, [](SessionBlock* s) { return QelSETFileDelete(s, 0); },
     DeleteSlot2, false, CMD_SET_DELETE},
    {"default get", QelSEQ_SETDEFAULTGET, [](SessionBlock* s) { return QelSETDefaultGet(s, 0); },
     nullptr, false, CMD_SET_DEFAULT_GET},
    {"default set", QelSEQ_SETDEFAULTSET, [](SessionBlock* s) { return QelSETDefaultSet(s, 0); },
     DefaultToSlot2, false, CMD_SET_DEFAULT_SET},
    {"image upload", QelSEQ_HEXUPLOAD, [](SessionBlock* s) { return QelHexUpLoad(s, 0); }, nullptr,
     false, CMD_HEX_UPLOAD, CMD_NEXT},
    {"image information", QelSEQ_HEXINFO, [](SessionBlock* s) { return QelHexInfoUpLoad(s, 0); },
     nullptr, false, CMD_HEX_INFO, CMD_NEXT},
    {"read-back", QelSEQ_READ, [](SessionBlock* s) { return QelFlshRead(s, 0); }, ReadFirstBlocks,
     false, CMD_READ},
    {"firmware update", kFirmwareState, [](SessionBlock* s) { return QelFIRMUpdate(s, 0); },
     WriterFirmware, false, CMD_FIRM_UPDATE, CMD_DATA_FIRMWARE},
    {"log information", QelSEQ_LOGINFO, [](SessionBlock* s) { return QelLogInfoUpLoad(s, 0); },
     nullptr, false, CMD_LOG_INFO},
    {"log clear", QelSEQ_LOGCLEAR, [](SessionBlock* s) { return QelLogCntClear(s, 0); }, nullptr,
     false, CMD_LOG_CLEAR},
    // Device commands, each followed by the progress poll.
    {"blank check", QelSEQ_BLANK, [](SessionBlock* s) { return QelFlshBlnk(s, 0); }, nullptr, true,
     CMD_BLANK, CMD_PROGRESS},
    {"erase", QelSEQ_ERASE, [](SessionBlock* s) { return QelFlshErase(s, 0, 0, 0); }, nullptr, true,
     CMD_ERASE, CMD_PROGRESS},
    {"program", QelSEQ_PROGRAM, [](SessionBlock* s) { return QelFlshProgram(s, 0); }, nullptr, true,
     CMD_PROGRAM, CMD_PROGRESS},
    {"verify", QelSEQ_VERIFY, [](SessionBlock* s) { return QelFlshVerify(s, 0); }, nullptr, true,
     CMD_VERIFY, CMD_PROGRESS},
    {"EPV", QelSEQ_EPV, [](SessionBlock* s) { return QelFlshEPV(s, 0); }, nullptr, true, CMD_EPV,
     CMD_PROGRESS},
    {"serial-number EPV", QelSEQ_EXPEPV, [](SessionBlock* s) { return QelFlshEXPEPV(s, 0); },
     SerialNumbers, true, CMD_EXP_EPV, CMD_PROGRESS},
    {"security", QelSEQ_SECURITY, [](SessionBlock* s) { return QelFlshSecurity(s, 0); }, nullptr,
     true, CMD_SECURITY, CMD_PROGRESS},
    {"device checksum", QelSEQ_FLASHCHECKSUM,
     [](SessionBlock* s) { return QelFlashCheckSum(s, 0); }, nullptr, true, CMD_FLASH_CHECKSUM,
     CMD_PROGRESS},
    {"signature", QelSEQ_SIGNATURE, [](SessionBlock* s) { return QelFlshSigread(s, 0); }, nullptr,
     true, CMD_SIGNATURE, CMD_PROGRESS},
    // Short exchanges.
    {"stored checksum", QelSEQ_CHECKSUM, [](SessionBlock* s) { return QelCheckSum(s, 0); }, nullptr,
     false, CMD_CHECKSUM},
    {"build number", QelSEQ_BUILDNO, [](SessionBlock* s) { return QelFlshBuildNo(s, 0); }, nullptr,
     false, CMD_BUILD_NO},
};

// Counts the rows from "initialization" through "log clear". Adding or moving a row ahead of the
// device commands means changing this count. Callers index TransferKinds by position; the
// slow-receiver test expects row 2 to be the setting send.
constexpr size_t kTransferKinds = 19;  // the first rows of kKinds

}  // namespace

// Both buffers hold 8 blocks but use different seeds, so a swapped buffer shows up as different
// bytes.
CallerBuffers::CallerBuffers() : image(Blocks(8, 0x31)), firmware(Blocks(8, 0x77)) {}

std::span<const OperationKind> TransferKinds() {
    return std::span(kKinds).first(kTransferKinds);
}

std::span<const OperationKind> AllKinds() {
    return kKinds;
}

sim::Variant SimVariant() {
    return qel::kGang ? sim::Variant::Gang : sim::Variant::Single;
}

// Starts from the ready options of the build's variant and adds a setting named SET-B in slot 2.
// It then replaces whatever faults the ready options carried with the given ones.
sim::WriterOptions FaultSimOptions(const sim::Faults& faults) {
    sim::WriterOptions options = ReadySimOptions(SimVariant());
    simseed::SettingRecipe second;
    second.name = "SET-B";
    options.seed->settings[2] = simseed::MakeSetting(second);
    options.faults = faults;
    return options;
}

bool StoredFiles::operator==(const StoredFiles& o) const {
    auto versionsEqual = [](const std::optional<sim::Versions>& a,
                            const std::optional<sim::Versions>& b) {
        if (a.has_value() != b.has_value()) return false;
        // Two absent versions are equal and one absent is unequal; when both are present, only
        // writer, build and sockets are compared.
        return !a || (a->writer == b->writer && a->build == b->build && a->sockets == b->sockets);
    };
    return parameterFiles == o.parameterFiles && settings == o.settings &&
           defaultSlot == o.defaultSlot && images == o.images &&
           versionsEqual(versions, o.versions) && logOk == o.logOk && logNg == o.logNg;
}

StoredFiles StoredFilesOf(const sim::Writer& writer) {
    // All fields come from this one snapshot, so they describe the same moment of the writer's
    // storage.
    const sim::Nand nand = writer.StorageSnapshot();
    StoredFiles files;
    files.parameterFiles = nand.ParameterFiles();
    files.defaultSlot = nand.DefaultSlot();
    // Empty setting and image slots are left out of the maps, so an emptied slot compares unequal
    // to a filled one.
    for (int slot = 1; slot <= sim::kSettingSlots; ++slot) {
        if (const Bytes* setting = nand.Setting(slot)) files.settings[slot] = *setting;
        if (const sim::StoredImage* image = nand.Image(slot))
            files.images[slot] = {image->name, image->data};
    }
    files.versions = nand.StoredVersions();
    files.logOk = nand.Log().ok;
    files.logNg = nand.Log().ng;
    return files;
}

FetchedFiles FetchedFilesOf(const SessionBlock& s) {
    // Copies the full QelFILE_IMAGE_SIZE bytes of the parameter image and the whole setting
    // arrays, whatever length was transferred, so stale bytes past a file also show up in a
    // comparison.
    return {Bytes(s.Parameters.Image, s.Parameters.Image + QelFILE_IMAGE_SIZE),
            Bytes(std::begin(s.SettingImage), std::end(s.SettingImage)),
            Bytes(std::begin(s.UploadedSetting), std::end(s.UploadedSetting))};
}

SimSession::SimSession(const sim::WriterOptions& options, PortWrapper wrap)
    : driver_(std::make_shared<qel::usb::InProcessDriver>()) {
    auto created = sim::Writer::Create(options);
    // A writer that cannot be created throws with the simulator's error text, so bad options fail
    // the test at construction.
    if (!created.ok()) throw std::runtime_error(created.error().text);
    writer_ = std::move(created.value());
    // The factory runs for each new connection. It reconnects the writer and reads the read
    // time-out at that moment, so a time-out set before the connection, as ShortReadTimeout does,
    // applies to its port. The port goes through wrap when one is given. The lambda holds the
    // writer by shared pointer.
    driver_->AddDevice(SimDescription(options.variant), "SIM00000001",
                       [writer = writer_, wrap]() -> std::unique_ptr<qel::usb::UsbPort> {
                           writer->Reconnect();
                           auto port = std::make_unique<SimPort>(
                               writer, "SIM00000001",
                               std::chrono::milliseconds(qel::usb::ReadTimeoutMs()));
                           if (wrap) return wrap(std::move(port));
                           return port;
                       });
    // The fixture is built only after the device is registered; Reset then opens the link, and its
    // record is kept for reset().
    fixture_ = std::make_unique<SessionFixture>(driver_);
    reset_ = fixture_->Reset();
    SessionBlock& s = *session();
    // What the initialization would have found, and what the application lends every command.
    const Bytes setting = simseed::MakeSetting({});
    std::memcpy(s.SettingImage, setting.data(), setting.size());
    s.DefaultSetNumber = 1;
    s.DefaultSetValid = 1;
    s.DefaultSetPresent = 1;
    s.ActiveSetNumber = 1;
    // Socket 0 always gets a version. On the gang build every socket gets one and is enabled; on
    // the single build only socket 0 is enabled.
    s.SocketVersions[0] = 0x0205;
    for (uint32_t i = 0; i < QelSOCKETS; ++i) {
        if (qel::kGang) s.SocketVersions[i] = 0x0205;
        s.SocketEnabled[i] = qel::kGang || i == 0 ? 1 : 0;
    }
    // The upload and read buffers belong to buffers_ and are only lent to the session.
    s.UploadBuffer = buffers_.upload.data();
    s.ReadBuffer = buffers_.read.data();
    s.EnglishMessages = 1;
    s.DstSts = s.CompletionTag = 9;
}

// Members go in reverse order: reset_, then fixture_ with its session, then buffers_, which the
// session points into, then the writer and the driver.
SimSession::~SimSession() = default;

void SimSession::Prepare(const OperationKind& kind) {
    // Kinds with no inputs beyond the common ones have no prepare function and leave the session
    // as it is.
    if (kind.prepare) kind.prepare(*session(), buffers_);
}

std::vector<ProgressRecord> SimSession::AwaitEnd(const OperationKind& kind) {
    std::vector<ProgressRecord> records;
    uint32_t state = kind.state;
    // Each Next waits up to 10 s; if none comes in time, the loop ends, the test fails and the
    // result is empty.
    while (auto record = fixture_->Next(10s)) {
        records.push_back(*record);
        // For a device command, the first error-free, non-final record with the command's own Seq
        // sends QelProgress, and from then on the end is a final record with Seq QelSEQ_PROGRESS.
        // Because state has changed, this happens only once. For example, an erase start record
        // (Seq QelSEQ_ERASE, Err 0) triggers the poll, and the later final progress record returns
        // everything.
        if (kind.deviceCommand && state == kind.state && record->Seq == state &&
            !IsFinal(*record) && record->Err == 0) {
            QelProgress(session(), 0);
            state = QelSEQ_PROGRESS;
            continue;
        }
        if (!IsFinal(*record)) continue;
        // Final records of other sequences are kept and skipped; a final idle record with an error
        // ends the wait as an entry failure.
        if (record->Seq == state || (record->Seq == QelSEQ_IDLE && record->Err != 0))
            return records;
    }
    ADD_FAILURE() << kind.name << ": no final record";
    return {};
}

// Groups the four codes for a closed link, a failed or short read, and a short write.
bool IsLinkFailure(uint32_t err) {
    return err == QelERR_LINK_CLOSED || err == QelERR_READ_FAILED || err == QelERR_SHORT_READ ||
           err == QelERR_SHORT_WRITE;
}

}  // namespace qeltest::faults
