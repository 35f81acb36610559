// Fuzz target: one operation through the exports, as the application drives it, against a
// writer that answers with the input's bytes (hostile_port.h). The input's first bytes choose the
// operation and the session fields the application would have set; the rest is the writer's
// script. Whatever the writer says, every operation must end with its final record, post nothing
// after it that contradicts it, and not report success without one whole answer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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
    uint32_t state;      // Seq of the records that end it; idle: it reports only a failure
    bool deviceCommand;  // started, then followed by the progress poll
    bool gangOnly = false;
    // Whether it can succeed without one whole answer: the quit asks for none, a poll with no
    // socket to follow and a deletion with nothing to delete have nothing to ask.
    bool succeedsUnanswered = false;
};

constexpr uint32_t kFirmwareState = qel::kGang ? QelSEQ_FIRMUPDATE : QelSEQ_SBUTTONINFO;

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
    {"progress alone", [](SessionBlock* s) { return QelProgress(s, 0); }, QelSEQ_PROGRESS, false,
     false, true},
    {"stored checksum", [](SessionBlock* s) { return QelCheckSum(s, 0); }, QelSEQ_CHECKSUM, false},
    {"build number", [](SessionBlock* s) { return QelFlshBuildNo(s, 0); }, QelSEQ_BUILDNO, false},
    // Reports nothing when it succeeds: its one record, if any, is checked after the close.
    {"device information", [](SessionBlock* s) { return QelGetDeviceInfo(s, 0); }, QelSEQ_IDLE,
     false, false, true},
    {"quit", [](SessionBlock* s) { return QelFlshGUIQuit(s); }, QelSEQ_GUIQUIT, false, false, true},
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
    // Marking mode with no slot marked has nothing to ask.
    {"setting delete", [](SessionBlock* s) { return QelSETFileDelete(s, 0); }, QelSEQ_SETDELETE,
     false, false, true},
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

// The application's window. Besides counting notifications, so that each is answered by one
// fetch, it keeps a copy of every record as it is published: the worker notifies with the
// block's lock held, right after the record before WriteIndex was written. The copies show what
// an operation posted after its end, which the close would otherwise hide.
class Window : public QelWindow {
  public:
    void Watch(SessionBlock* session) { session_ = session; }
    void PostMessage(uint32_t) override {
        const ProgressRecord& record =
            session_->ProgressRing[(session_->WriteIndex + QelRING_SIZE - 1) % QelRING_SIZE];
        {
            std::lock_guard lock(mutex_);
            published_.push_back(record);
        }
        changed_.notify_all();
    }
    // The next record, fetched once its notification arrived.
    std::optional<ProgressRecord> Next() {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kRecordWait, [&] { return published_.size() > fetched_; }))
            return std::nullopt;
        ++fetched_;
        lock.unlock();
        return *QelFlshGetProg(session_);
    }
    size_t Fetched() const { return fetched_; }
    // Every record published so far; complete once the session is closed.
    std::vector<ProgressRecord> Published() {
        std::lock_guard lock(mutex_);
        return published_;
    }

  private:
    SessionBlock* session_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ProgressRecord> published_;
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

// Waits for the record that ends `op`: a final record of that operation, or an entry failure
// (which carries the idle state), and leaves it in `last`. Device commands get their progress
// poll on the start record, as the application sends it.
std::string AwaitEnd(SessionBlock* session, Window& window, const Operation& op,
                     ProgressRecord& last) {
    uint32_t state = op.state;
    for (;;) {
        auto record = window.Next();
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
        if (record->Seq == state || (record->Seq == QelSEQ_IDLE && record->Err != 0)) {
            last = *record;
            return {};
        }
    }
}

// The one driver of every input: its device opens a port on the current input's script.
struct ScriptedWriter {
    std::vector<uint8_t> script;
    bool openFails = false;
    bool serialFails = false;
    std::shared_ptr<std::atomic<size_t>> wholeAnswers = std::make_shared<std::atomic<size_t>>();
    std::shared_ptr<qel::usb::InProcessDriver> driver;

    ScriptedWriter() : driver(std::make_shared<qel::usb::InProcessDriver>()) {
        driver->AddDevice(std::string(qel::kTraits.writerDescription), "",
                          [this]() -> std::unique_ptr<qel::usb::UsbPort> {
                              if (openFails) return nullptr;
                              // A copy: a session whose close gave up may outlive the input.
                              return std::make_unique<HostilePort>(script, serialFails,
                                                                   wholeAnswers);
                          });
        qel::usb::SetActiveDriver(driver);
    }
};

// QEL_FUZZ_TRACE=1 prints every record of an input, for looking into a fault.
void Trace(const std::vector<ProgressRecord>& published) {
    for (const ProgressRecord& r : published)
        std::fprintf(stderr, "Seq %u Err %u Val %u Final %u DstCmd %u | %s | %s\n", r.Seq, r.Err,
                     r.Val, r.Final, r.DstCmd, r.Title, r.Text);
}

// What an operation posted after the record that ended it: only more final records of the same
// outcome (the double completion). Anything else contradicts the end the caller already took.
std::string CheckAfterEnd(const Operation& op, const std::vector<ProgressRecord>& published,
                          size_t ended) {
    if (ended == 0 || ended > published.size()) return {};
    const ProgressRecord& end = published[ended - 1];
    for (size_t i = ended; i < published.size(); ++i) {
        const ProgressRecord& r = published[i];
        if (!IsFinal(r)) return std::string(op.name) + ": progress after the final record";
        if (r.Err != end.Err)
            return std::string(op.name) + ": final record " + std::to_string(end.Err) +
                   " followed by " + std::to_string(r.Err);
    }
    return {};
}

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
    SessionBlock* session = QelFlshOpen(&window, QelWM_SESSION_NOTIFY, nullptr);
    if (!session) return "the session did not open";
    window.Watch(session);
    FillSession(*session, config, buffers);

    const uint8_t setup[28] = {};
    QelFlshReset(session, setup);
    static constexpr Operation kReset{"reset", nullptr, QelSEQ_RESET, false};
    ProgressRecord last{};
    std::string fault = AwaitEnd(session, window, kReset, last);
    const bool silentOnSuccess = op.state == QelSEQ_IDLE;
    if (fault.empty() && silentOnSuccess) {
        op.start(session);
    } else if (fault.empty()) {
        const size_t answeredBefore = writer.wholeAnswers->load();
        op.start(session);
        fault = AwaitEnd(session, window, op, last);
        // A writer that never answered a whole frame cannot have done what was asked.
        if (fault.empty() && last.Err == QelOK && !op.succeedsUnanswered &&
            writer.wholeAnswers->load() == answeredBefore)
            fault = std::string(op.name) + ": success reported without one whole answer";
    }

    const size_t ended = window.Fetched();
    const auto closing = std::chrono::steady_clock::now();
    QelFlshClose(session);
    if (!fault.empty()) return fault;
    if (std::chrono::steady_clock::now() - closing >= kCloseLimit)
        return std::string(op.name) + ": the worker was still busy after the final record";
    const auto published = window.Published();
    if (std::getenv("QEL_FUZZ_TRACE")) Trace(published);
    if (silentOnSuccess) {
        if (published.size() > ended + 1 ||
            (published.size() == ended + 1 &&
             (!IsFinal(published.back()) || published.back().Err == 0)))
            return std::string(op.name) + ": more than its one failure record";
        return {};
    }
    return CheckAfterEnd(op, published, ended);
}

}  // namespace qelfuzz
