/*
 * WriterModel turns each parsed request into the bytes to send back. Handle counts frames and has
 * Dispatch pick a handler from kRoutes. It then passes the answer through the answer faults and
 * may drop the link. Multi-frame exchanges live in pull_, whose items are fetched by next
 * requests, or push_, whose data frames arrive until an end request; kPushKinds ties each push
 * command to its data head and end handler. Any request that does not continue the transfer
 * abandons it. Faults are consumed from faults_ as they fire.
 */
#include "model.h"

#include <algorithm>

#include "answers.h"
#include "devctl/qel.h"
#include "writer_codes.h"

namespace sim {
namespace {

// Versions reported when storage holds none, and written by a firmware update.
constexpr FirmwareVersion kReleaseWriterVersion{1, 5};
constexpr FirmwareVersion kReleaseSocketVersion{2, 5};
constexpr uint16_t kReleaseBuild = 42;

std::string DefaultIdentity(Variant variant) {
    return variant == Variant::Gang ? "Kestrin-01 GANG WRITER (simulated)"
                                    : "Dovelin-01 WRITER (simulated)";
}

// A count of 0 never fires, a positive count fires that many times, and a negative count fires
// every time. A count of 2 gives true, true, then false.
bool Consume(int& times) {
    if (times == 0) return false;
    if (times > 0) --times;
    return true;
}

}  // namespace

Versions ReleaseVersions() {
    Versions versions;
    versions.writer = kReleaseWriterVersion;
    versions.build = kReleaseBuild;
    versions.sockets.fill(kReleaseSocketVersion);
    return versions;
}

// The first entry matching the head handles it. An entry marked gang-only stops the search on a
// single writer, which then answers unknown command.
const WriterModel::Route WriterModel::kRoutes[] = {
    {CMD_START, &WriterModel::OnStart, false},
    {CMD_FIRM_UPDATE, &WriterModel::OnFirmwareUpdate, false},
    {CMD_SOCKET_FIRM_UPDATE, &WriterModel::OnFirmwareUpdate, true},
    {CMD_PRM_DOWNLOAD, &WriterModel::OnPrmDownload, false},
    {CMD_PRM_LIST, &WriterModel::OnPrmList, false},
    {CMD_PRM_UPLOAD, &WriterModel::OnPrmUpload, false},
    {CMD_SET_DEFAULT_SET, &WriterModel::OnDefaultSet, false},
    {CMD_SET_LIST, &WriterModel::OnSetList, false},
    {CMD_SET_DOWNLOAD, &WriterModel::OnSetDownload, false},
    {CMD_SET_UPLOAD, &WriterModel::OnSetUpload, false},
    {CMD_HEX_DOWNLOAD, &WriterModel::OnImageDownload, false},
    {CMD_HEX_UPLOAD, &WriterModel::OnImageUpload, false},
    {CMD_NEXT, &WriterModel::OnNext, false},
    {CMD_END, &WriterModel::OnEnd, false},
    {CMD_LOG_CLEAR, &WriterModel::OnLogClear, false},
    {CMD_LOG_INFO, &WriterModel::OnLogInfo, false},
    {CMD_SET_DEFAULT_GET, &WriterModel::OnDefaultGet, false},
    {CMD_HEX_INFO, &WriterModel::OnImageInfo, false},
    {CMD_SET_DELETE, &WriterModel::OnSetDelete, false},
    {CMD_CHECKSUM, &WriterModel::OnStoredChecksum, false},
    {CMD_QUIT, &WriterModel::OnQuit, false},
    {CMD_BUILD_NO, &WriterModel::OnBuildNumber, false},
    {CMD_BUTTON_MASK, &WriterModel::OnButtonMask, true},
    {CMD_PROGRESS, &WriterModel::OnProgress, false},
    {CMD_ERASE, &WriterModel::OnDeviceCommand, false},
    {CMD_BLANK, &WriterModel::OnDeviceCommand, false},
    {CMD_PROGRAM, &WriterModel::OnDeviceCommand, false},
    {CMD_VERIFY, &WriterModel::OnDeviceCommand, false},
    {CMD_EPV, &WriterModel::OnDeviceCommand, false},
    {CMD_READ, &WriterModel::OnReadBack, false},
    {CMD_SECURITY, &WriterModel::OnDeviceCommand, false},
    {CMD_FLASH_CHECKSUM, &WriterModel::OnDeviceCommand, false},
    {CMD_SIGNATURE, &WriterModel::OnDeviceCommand, false},
    {CMD_EXP_EPV, &WriterModel::OnDeviceCommand, false},
    {CMD_DATA_IMAGE, &WriterModel::OnImageFrame, false},
    {CMD_DATA_FIRMWARE, &WriterModel::OnFirmwareFrame, false},
    {CMD_DATA_PRM, &WriterModel::OnFileFrame, false},
    {CMD_DATA_SET, &WriterModel::OnFileFrame, false},
};

// Both firmware commands share one data head; CurrentPushKind finds the entry by the push's
// command.
const WriterModel::PushKind WriterModel::kPushKinds[] = {
    {CMD_HEX_DOWNLOAD, CMD_DATA_IMAGE, &WriterModel::OnImageFrame, &WriterModel::EndImageDownload},
    {CMD_FIRM_UPDATE, CMD_DATA_FIRMWARE, &WriterModel::OnFirmwareFrame,
     &WriterModel::EndFirmwareUpdate},
    {CMD_SOCKET_FIRM_UPDATE, CMD_DATA_FIRMWARE, &WriterModel::OnFirmwareFrame,
     &WriterModel::EndFirmwareUpdate},
    {CMD_PRM_DOWNLOAD, CMD_DATA_PRM, &WriterModel::OnFileFrame, &WriterModel::EndPrmDownload},
    {CMD_SET_DOWNLOAD, CMD_DATA_SET, &WriterModel::OnFileFrame, &WriterModel::EndSetDownload},
};

Result<std::unique_ptr<WriterModel>> WriterModel::Create(const WriterOptions& options) {
    // Written as a negation so that NaN is rejected as well.
    if (!(options.speed > 0)) return Error{ErrorCode::BadOption, "the speed must be above 0"};
    for (int socket : options.sockets) {
        if (socket < 1 || socket > kGangSockets) {
            return Error{ErrorCode::BadOption, "no socket " + std::to_string(socket)};
        }
    }
    auto nand = Nand::Open(options.stateDir);
    if (!nand) return nand.error();
    // The seed goes into storage before the model is built, so the constructor reads the seeded
    // storage.
    if (options.seed) {
        if (auto error = ApplySeed(nand.value(), *options.seed)) return *error;
    }
    return std::unique_ptr<WriterModel>(new WriterModel(options, std::move(nand.value())));
}

WriterModel::WriterModel(const WriterOptions& options, Nand nand)
    : variant_(options.variant),
      speed_(options.speed),
      clock_(options.clock),
      identity_(options.identity.empty() ? DefaultIdentity(options.variant) : options.identity),
      serial_(options.serial),
      nand_(std::move(nand)),
      versions_(nand_.StoredVersions().value_or(ReleaseVersions())),
      faults_(options.faults) {
    // Option versions override the stored ones in memory only; nothing is written here.
    if (options.writerVersion) versions_.writer = *options.writerVersion;
    if (options.buildNumber) versions_.build = *options.buildNumber;
    for (const auto& [socket, version] : options.socketVersions) {
        // Socket numbers out of range are ignored here, unlike the socket list that Create checks.
        if (socket >= 1 && socket <= kGangSockets) versions_.sockets[size_t(socket - 1)] = version;
    }
    // A gang writer without socket units keeps every socket unfitted.
    if (IsGang() && !options.sockets.empty()) {
        // A gang writer with a socket list fits only those sockets. A single writer, or a gang
        // writer without noSocketFitted, fits all its sockets. Otherwise no socket is fitted.
        for (int socket : options.sockets) fitted_[size_t(socket - 1)] = true;
    } else if (!IsGang() || !options.noSocketFitted) {
        std::fill(fitted_.begin(), fitted_.begin() + Sockets(), true);
    }
}

TimePoint WriterModel::Now() const {
    // An injected clock is used when one is given; otherwise the steady clock.
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

std::vector<uint8_t> WriterModel::Handle(const Request& request) {
    // Once dropped, every request goes unanswered until ClearDrop.
    if (dropped_) return {};
    ++framesSeen_;
    auto answer = ApplyAnswerFaults(request.head, Dispatch(request));
    // The drop happens after answering, so with a count of 3 the third frame is answered and the
    // fourth is not.
    if (faults_.dropAfterFrames && framesSeen_ >= *faults_.dropAfterFrames) {
        // One drop per fault: a host that connects again is served.
        faults_.dropAfterFrames.reset();
        dropped_ = true;
        AbandonTransfer();
    }
    return answer;
}

std::vector<uint8_t> WriterModel::Dispatch(const Request& request) {
    // Garbage is answered before the transfer check, so it does not abandon a transfer.
    if (request.garbage) return StatusAnswer(request.head, status::kUnknownCommand);
    // Any request that does not continue the current transfer ends it before it is handled.
    if ((pull_ || push_) && !ContinuesTransfer(request)) AbandonTransfer();
    if (!request.crcOk) {
        if (push_) {
            // A damaged data frame spoils the transfer; its answer says so where it has one.
            push_->failure = status::kCrcError;
            auto kind = CurrentPushKind();
            if (request.head == kind->dataHead) return (this->*kind->onFrame)(request);
        }
        return Refusal(request.head, status::kCrcError, variant_);
    }
    for (const auto& route : kRoutes) {
        if (route.code != request.head) continue;
        if (route.gangOnly && !IsGang()) break;
        return (this->*route.handler)(request);
    }
    return StatusAnswer(request.head, status::kUnknownCommand);
}

bool WriterModel::ContinuesTransfer(const Request& request) const {
    // During a pull only the next request continues it; during a push only end or that push's data
    // head does.
    if (pull_) return request.head == CMD_NEXT;
    auto kind = CurrentPushKind();
    return request.head == CMD_END || request.head == kind->dataHead;
}

const WriterModel::PushKind* WriterModel::CurrentPushKind() const {
    for (const auto& kind : kPushKinds) {
        if (push_ && kind.command == push_->command) return &kind;
    }
    return nullptr;
}

void WriterModel::AbandonTransfer() {
    pull_.reset();
    push_.reset();
}

std::vector<uint8_t> WriterModel::ApplyAnswerFaults(uint8_t head, std::vector<uint8_t> answer) {
    // Empty answers pass unchanged, so silence never uses up an answer fault.
    if (answer.empty()) return answer;
    for (auto& fault : faults_.silent) {
        // Silent faults are checked before shortened ones, and at most one fault applies per
        // answer.
        if (fault.command == head && Consume(fault.times)) return {};
    }
    for (auto& fault : faults_.shortened) {
        if (fault.command == head && Consume(fault.times)) {
            // The last two bytes are cut, so a 7-byte answer becomes 5 and an answer of 2 bytes or
            // fewer becomes empty.
            answer.resize(answer.size() > 2 ? answer.size() - 2 : 0);
            return answer;
        }
    }
    return answer;
}

std::optional<uint8_t> WriterModel::TakeWriterFault(uint8_t command, uint32_t frame) {
    for (auto& fault : faults_.writer) {
        // Frame 0 stands for the request itself; N stands for its Nth data frame or pulled item.
        if (fault.command == command && fault.frame == frame && Consume(fault.times)) {
            return fault.code;
        }
    }
    return std::nullopt;
}

const TargetFault* WriterModel::FindTargetFault(int socket, uint8_t command) const {
    for (const auto& fault : faults_.targets) {
        // A fault with command 0 applies to every command on that socket.
        if (fault.socket == socket && (fault.command == 0 || fault.command == command)) {
            return &fault;
        }
    }
    return nullptr;
}

bool WriterModel::TakeCrcError() {
    // Each injected CRC error is used up once taken.
    if (faults_.crcErrors == 0) return false;
    --faults_.crcErrors;
    return true;
}

bool WriterModel::SocketFaulty(int socket) const {
    return std::find(faults_.faultySockets.begin(), faults_.faultySockets.end(), socket) !=
           faults_.faultySockets.end();
}

bool WriterModel::SocketUsable(int socket) const {
    // A socket must be in range, fitted and not listed as faulty.
    return socket >= 1 && socket <= Sockets() && fitted_[size_t(socket - 1)] &&
           !SocketFaulty(socket);
}

bool WriterModel::Busy() const {
    auto now = Now();
    return std::any_of(runs_.begin(), runs_.end(), [&](const std::optional<SocketRun>& run) {
        // The writer is busy while any socket run has not finished at the current time.
        return run && !ProgressAt(*run, now).finished;
    });
}

std::optional<SettingFacts> WriterModel::DefaultSetting() const {
    auto slot = nand_.DefaultSlot();
    // No default slot, or an empty one, gives no setting.
    const auto* image = slot ? nand_.Setting(*slot) : nullptr;
    if (!image) return std::nullopt;
    return ReadSetting(*image);
}

int WriterModel::ImageSlot(const Request& request) const {
    // The single writer keeps its one image in slot 1; its image requests carry no slot.
    if (!IsGang()) return 1;
    // A gang request names the slot in its first payload byte, or 0 when the payload is empty.
    return request.payload.empty() ? 0 : request.payload[0];
}

std::vector<uint8_t> WriterModel::StartPull(uint8_t command, size_t count,
                                            std::function<std::vector<uint8_t>(size_t)> item,
                                            std::vector<uint8_t> closing,
                                            std::vector<uint8_t> first) {
    // Items start at index 0. The first answer is returned now, and items follow with each next
    // request.
    pull_ = Pull{command, count, std::move(item), std::move(closing), 0};
    return first;
}

std::vector<uint8_t> WriterModel::StartPush(Push push, std::vector<uint8_t> first) {
    push_ = std::move(push);
    return first;
}

std::vector<uint8_t> WriterModel::OnNext(const Request&) {
    if (!pull_) return StatusAnswer(CMD_NEXT, status::kUnknownCommand);
    Pull& pull = *pull_;
    // Item numbers for faults start at 1, and a fault ends the pull.
    if (auto code = TakeWriterFault(pull.command, uint32_t(pull.next + 1))) {
        pull_.reset();
        return StatusAnswer(pull.command, *code);
    }
    // With a count of 2, items 0 and 1 are sent, then the third next request gets the closing
    // answer and the pull ends.
    if (pull.next < pull.count) return pull.item(pull.next++);
    auto closing = std::move(pull.closing);
    pull_.reset();
    return closing;
}

std::vector<uint8_t> WriterModel::OnEnd(const Request&) {
    auto kind = CurrentPushKind();
    if (!kind) return StatusAnswer(CMD_END, status::kUnknownCommand);
    // The end handler runs while push_ is still set; the push is cleared whatever the answer.
    auto answer = (this->*kind->onEnd)();
    push_.reset();
    return answer;
}

void WriterModel::CountResult(uint8_t command, const SocketRun& run, LogCounters& log) const {
    auto device = FindDeviceCommand(command);
    // Only device commands marked as counted change the log.
    if (!device || !device->counted) return;
    if (run.failAt) {
        ++log.ng;
        // The newest failure code goes first, and the history is cut to kLogHistorySize.
        log.history.insert(log.history.begin(), run.failCode);
        if (log.history.size() > kLogHistorySize) log.history.resize(kLogHistorySize);
    } else {
        ++log.ok;
    }
}

}  // namespace sim
