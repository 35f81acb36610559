// Fuzz target: one operation through the exports, as the application drives it, against a
// writer that answers with the input's bytes (hostile_port.h). The input's first bytes choose the
// operation and the session fields the application would have set; the rest is the writer's
// script. Every operation must end with its final record, whatever the writer says.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "devctl/qel.h"
#include "devctl/variant.h"
#include "hostile_port.h"
#include "targets.h"
#include "usb/inproc_driver.h"
#include "util/byte_io.h"

namespace qelfuzz {
namespace {

using namespace std::chrono_literals;

// Far beyond any operation against a writer that answers at once; only a lost final record or a
// worker that never ends gets near it.
constexpr auto kRecordWait = 20s;
constexpr auto kCloseLimit = 2900ms;  // the close gives up after 3 s

constexpr size_t kConfigBytes = 16;

struct Operation {
    const char* name;
    uint32_t (*start)(SessionBlock*);
    uint32_t state;      // Seq of the records that end it
    bool deviceCommand;  // started, then followed by the progress poll
    bool gangOnly = false;
};

constexpr uint32_t kFirmwareState = qel::kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO;

// The device information reports nothing when it succeeds: the build number that follows it
// tells the end.
uint32_t DeviceInfoThenBuildNumber(SessionBlock* s) {
    QelGetDeviceInfo(s, 0);
    return QelFlshBuildNo(s, 0);
}

// Exported by the gang library only.
uint32_t StartButtonInfo(SessionBlock* s) {
    if constexpr (qel::kGang) return QelFlshSBtnInfo(s, 0);
    return QelERR_NULL_HANDLE;
}
uint32_t ButtonMask(SessionBlock* s) {
    if constexpr (qel::kGang) return QelFlshBtnMask(s, 0);
    return QelERR_NULL_HANDLE;
}

const Operation kOperations[] = {
    {"start", [](SessionBlock* s) { return QelStartCmd(s, 0); }, QelSEQ_START, false},
    {"blank", [](SessionBlock* s) { return QelFlshBlnk(s, 0); }, QelSEQ_BLANK, true},
    {"erase", [](SessionBlock* s) { return QelFlshErase(s, 0, 0, 0); }, QelSEQ_ERASE, true},
    {"program", [](SessionBlock* s) { return QelFlshProgram(s, 0); }, QelSEQ_PROGRAM, true},
    {"verify", [](SessionBlock* s) { return QelFlshVerify(s, 0); }, QelSEQ_VERIFY, true},
    {"epv", [](SessionBlock* s) { return QelFlshEPV(s, 0); }, QelSEQ_EPV, true},
    {"serial epv", [](SessionBlock* s) { return QelFlshEXPEPV(s, 0); }, QelSEQ_EXPEPV, true},
    {"security", [](SessionBlock* s) { return QelFlshSecurity(s, 0); }, QelSEQ_SECURITY, true},
    {"device checksum", [](SessionBlock* s) { return QelFlashCheckSum(s, 0); },
     QelSEQ_FLASHCHECKSUM, true},
    {"signature", [](SessionBlock* s) { return QelFlshSigread(s, 0); }, QelSEQ_SIGNATURE, true},
    {"progress alone", [](SessionBlock* s) { return QelProgress(s, 0); }, QelSEQ_PROGRESS, false},
    {"stored checksum", [](SessionBlock* s) { return QelCheckSum(s, 0); }, QelSEQ_CHECKSUM, false},
    {"build number", [](SessionBlock* s) { return QelFlshBuildNo(s, 0); }, QelSEQ_BUILDNO, false},
    {"device information", DeviceInfoThenBuildNumber, QelSEQ_BUILDNO, false},
    {"quit", [](SessionBlock* s) { return QelFlshGUIQuit(s); }, QelSEQ_GUIQUIT, false},
    {"start button", StartButtonInfo, QelSEQ_SBUTTONINFO, false, true},
    {"button mask", ButtonMask, QelSEQ_BTNMASK, false, true},
    {"parameter send", [](SessionBlock* s) { return QelPRMSend(s, 0); }, QelSEQ_PRMSEND, false},
    {"parameter upload", [](SessionBlock* s) { return QelPRMUpLoad(s, 0); }, QelSEQ_PRMUPLOAD,
     false},
    {"parameter list", [](SessionBlock* s) { return QelPRMListUpLoad(s, 0); }, QelSEQ_PRMLIST,
     false},
    {"setting send", [](SessionBlock* s) { return QelSETSend(s, 0); }, QelSEQ_SETSEND, false},
    {"setting upload", [](SessionBlock* s) { return QelSETUpLoad(s, 0); }, QelSEQ_SETUPLOAD, false},
    {"setting list", [](SessionBlock* s) { return QelSETListUpLoad(s, 0); }, QelSEQ_SETLIST, false},
    {"setting and parameter upload", [](SessionBlock* s) { return QelSETPRMUpLoad(s, 0); },
     QelSEQ_SETPRMUPLOAD, false},
    {"both lists", [](SessionBlock* s) { return QelPRMSETListUpLoad(s, 0); }, QelSEQ_PRMSETLIST,
     false},
    {"setting delete", [](SessionBlock* s) { return QelSETFileDelete(s, 0); }, QelSEQ_SETDELETE,
     false},
    {"default get", [](SessionBlock* s) { return QelSETDefaultGet(s, 0); }, QelSEQ_SETDEFAULTGET,
     false},
    {"default set", [](SessionBlock* s) { return QelSETDefaultSet(s, 0); }, QelSEQ_SETDEFAULTSET,
     false},
    {"image download", [](SessionBlock* s) { return QelHexDownLoad(s, 0); }, QelSEQ_HEXDOWNLOAD,
     false},
    {"image upload", [](SessionBlock* s) { return QelHexUpLoad(s, 0); }, QelSEQ_HEXUPLOAD, false},
    {"image information", [](SessionBlock* s) { return QelHexInfoUpLoad(s, 0); }, QelSEQ_HEXINFO,
     false},
    {"read-back", [](SessionBlock* s) { return QelFlshRead(s, 0); }, QelSEQ_READ, false},
    {"log information", [](SessionBlock* s) { return QelLogInfoUpLoad(s, 0); }, QelSEQ_LOGINFO,
     false},
    {"log clear", [](SessionBlock* s) { return QelLogCntClear(s, 0); }, QelSEQ_LOGCLEAR, false},
    {"firmware update", [](SessionBlock* s) { return QelFIRMUpdate(s, 0); }, kFirmwareState, false},
};

// The application's window: counts notifications so that each is answered by one fetch.
class Window : public QelWindow {
  public:
    void PostMessage(uint32_t) override {
        {
            std::lock_guard lock(mutex_);
            ++posted_;
        }
        changed_.notify_all();
    }
    // The next record, fetched once its notification arrived.
    std::optional<ProgressRecord> Next(SessionBlock* session) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kRecordWait, [&] { return posted_ > fetched_; }))
            return std::nullopt;
        ++fetched_;
        lock.unlock();
        return *QelFlshGetProg(session);
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t posted_ = 0;
    size_t fetched_ = 0;
};

// The caller's buffers, sized as the application sizes them; shared by every input.
struct Buffers {
    std::vector<uint8_t> upload = std::vector<uint8_t>(QelUPLOAD_BUFFER_SIZE);
    std::vector<uint8_t> read = std::vector<uint8_t>(QelREAD_BUFFER_SIZE);
    std::vector<uint8_t> image = std::vector<uint8_t>(64 * 1024, 0x5A);
    std::vector<uint8_t> firmware = std::vector<uint8_t>(64 * 1024, 0xA5);
};

// What the application would have written into the block before the command.
void FillSession(SessionBlock& s, qel::ByteReader& config, Buffers& buffers) {
    const uint8_t flags = *config.u8();
    s.EnglishMessages = flags & 0x01;
    s.DefaultSetValid = flags >> 3 & 1;
    s.DefaultSetPresent = flags >> 4 & 1;
    s.SetUploadSelected = flags >> 5 & 1;
    s.DeleteMode = flags >> 6 & 1;
    s.LogClearRequest = flags >> 7 & 1;
    const uint8_t enabled = *config.u8();
    for (uint32_t i = 0; i < QelSOCKETS; ++i) s.SocketEnabled[i] = enabled >> i & 1;
    const uint8_t slot = *config.u8();
    s.DefaultSetNumber = slot;
    s.ActiveSetNumber = s.SelectedSetNumber = s.DeleteSetNumber = slot;
    s.ReadSocket = *config.u8();
    const uint8_t readLength = *config.u8();
    s.ReadLength = readLength == 0xFF ? QelREAD_BUFFER_SIZE + 1 : readLength * 257u;
    s.ImageLength = *config.u8() * 257u;  // within the 64 KiB image buffer
    s.FirmwareLength = *config.u8() * 257u;
    const uint8_t misc = *config.u8();
    s.FirmwareTarget = misc & 1 ? 2 : 1;
    s.SettingImage[82] = misc & 2 ? 3 : 0;
    for (uint32_t i = 0; i < QelSOCKETS; ++i)
        s.SocketVersions[i] = (misc >> 2 & 3) == 1 && i % 2 ? 0xFFFF : 0x0205;
    s.SelectedPrmIndex = *config.u8();
    s.SelectedPrmNumber = s.SelectedPrmIndex;
    s.PrmCount = *config.u8() % 64;
    s.ParameterLength = *config.u8() * 100u;  // up to 25500: past the image area too
    const uint8_t marks = *config.u8();
    for (uint32_t i = 0; i < QelSET_SLOTS; ++i)
        s.SetList[i].Slot = uint8_t((marks >> i & 1 ? 0x10 : 0) | (i + 1));
    const uint16_t end = *config.le16();
    s.SettingImage[212] = uint8_t(end);
    s.SettingImage[213] = uint8_t(end >> 8);
    s.ImageOption = *config.u8();

    std::strcpy(s.ImageFileName, "FUZZ.HEX");
    s.ImageBuffer = buffers.image.data();
    s.UploadBuffer = buffers.upload.data();
    s.ReadBuffer = buffers.read.data();
    s.FirmwareImage = buffers.firmware.data();
    s.SerialStart = 0x1000;
    s.SerialKind = 4;
    s.DstSts = s.CompletionTag = 77;
}

std::string CheckRecord(const ProgressRecord& r) {
    if (r.Max != 100 || r.Val > 100) return "a record outside 0..100 %";
    if (!std::memchr(r.Title, 0, sizeof r.Title) || !std::memchr(r.Text, 0, sizeof r.Text))
        return "a record text without its terminator";
    return {};
}

bool IsFinal(const ProgressRecord& r) {
    return r.Val == 100 && r.Max == 100;
}

// Waits for the record that ends `state`: a final record of that operation, or an entry
// failure (which carries the idle state). Device commands get their progress poll on the start
// record, as the application sends it.
std::string AwaitEnd(SessionBlock* session, Window& window, const Operation& op) {
    uint32_t state = op.state;
    for (;;) {
        auto record = window.Next(session);
        if (!record) return std::string(op.name) + ": no final record";
        if (std::string fault = CheckRecord(*record); !fault.empty())
            return op.name + (": " + fault);
        if (op.deviceCommand && state == op.state && record->Seq == state && !IsFinal(*record) &&
            record->Err == 0) {
            QelProgress(session, 0);
            state = QelSEQ_PROGRESS;
            continue;
        }
        if (!IsFinal(*record)) continue;
        if (record->Seq == state || (record->Seq == QelSEQ_IDLE && record->Err != 0)) return {};
    }
}

// The one driver of every input: its device opens a port on the current input's script.
struct ScriptedWriter {
    std::vector<uint8_t> script;
    bool openFails = false;
    bool serialFails = false;
    std::shared_ptr<qel::usb::InProcessDriver> driver;

    ScriptedWriter() : driver(std::make_shared<qel::usb::InProcessDriver>()) {
        driver->AddDevice(std::string(qel::kTraits.writerDescription), "",
                          [this]() -> std::unique_ptr<qel::usb::UsbPort> {
                              if (openFails) return nullptr;
                              // A copy: a session whose close gave up may outlive the input.
                              return std::make_unique<HostilePort>(script, serialFails);
                          });
        qel::usb::SetActiveDriver(driver);
    }
};

}  // namespace

std::string HostileWriter(Input input) {
    static Buffers buffers;
    static ScriptedWriter writer;
    if (input.size() < kConfigBytes) return {};
    qel::ByteReader config(input.first(kConfigBytes));
    const Operation& op = kOperations[*config.u8() % std::size(kOperations)];
    if (op.gangOnly && !qel::kGang) return {};
    const uint8_t linkFlags = input[1];
    writer.openFails = linkFlags & 0x02;
    writer.serialFails = linkFlags & 0x04;
    writer.script.assign(input.begin() + kConfigBytes, input.end());

    Window window;
    SessionBlock* session = QelFlshOpen(&window, QelWM_SESSION_NOTIFY, "hostile");
    if (!session) return "the session did not open";
    FillSession(*session, config, buffers);

    const uint8_t setup[28] = {};
    QelFlshReset(session, setup);
    static constexpr Operation kReset{"reset", nullptr, QelSEQ_RESET, false};
    std::string fault = AwaitEnd(session, window, kReset);
    if (fault.empty()) {
        op.start(session);
        fault = AwaitEnd(session, window, op);
    }

    const auto closing = std::chrono::steady_clock::now();
    QelFlshClose(session);
    if (fault.empty() && std::chrono::steady_clock::now() - closing >= kCloseLimit)
        fault = std::string(op.name) + ": the worker was still busy after the final record";
    return fault;
}

}  // namespace qelfuzz
