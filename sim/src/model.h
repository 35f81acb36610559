// The writer model: answers one request at a time from its storage, its sockets and its
// faults. Not thread-safe; sim::Writer serialises the calls.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setting_view.h"
#include "sim/frame.h"
#include "sim/nand.h"
#include "sim/options.h"
#include "sim/target.h"
#include "socket_run.h"

namespace sim {

// Items pulled one by one with the next-item request, then a closing answer.
struct Pull {
    uint8_t command = 0;
    size_t count = 0;
    std::function<std::vector<uint8_t>(size_t)> item;
    std::vector<uint8_t> closing;
    size_t next = 0;
};

// Data frames pushed by the host until its end request.
struct Push {
    uint8_t command = 0;
    uint32_t frames = 0;
    std::vector<uint8_t> data;
    uint8_t failure = 0;  // writer status once the transfer failed; 0 while it is sound
    bool overflow = false;
    int slot = 0;
    PrmNumber number{};
    std::string name;
    std::optional<ImageInfo> info;
};

// The versions a writer runs after a firmware update (and without stored versions).
Versions ReleaseVersions();

class WriterModel {
  public:
    static Result<std::unique_ptr<WriterModel>> Create(const WriterOptions& options);

    // Answers one request; the bytes to send back (none for a silent answer).
    std::vector<uint8_t> Handle(const Request& request);

    // Forgets a transfer in progress (the host went away); stored files stay as they were.
    void AbandonTransfer();
    bool Dropped() const { return dropped_; }
    void ClearDrop() { dropped_ = false; }

    void SetFaults(const Faults& faults) { faults_ = faults; }
    void PressStartButton() { startButtonPressed_ = true; }
    Target TargetIn(int socket) const { return targets_.at(size_t(socket - 1)); }
    void LoadTarget(int socket, Target target) {
        targets_.at(size_t(socket - 1)) = std::move(target);
    }
    const Nand& Storage() const { return nand_; }
    const Versions& CurrentVersions() const { return versions_; }

  private:
    using Handler = std::vector<uint8_t> (WriterModel::*)(const Request&);
    struct Route {
        uint8_t code;
        Handler handler;
        bool gangOnly;
    };
    struct PushKind {
        uint8_t command;
        uint8_t dataHead;
        std::vector<uint8_t> (WriterModel::*onFrame)(const Request&);
        std::vector<uint8_t> (WriterModel::*onEnd)();
    };
    static const Route kRoutes[];
    static const PushKind kPushKinds[];

    WriterModel(const WriterOptions& options, Nand nand);

    std::vector<uint8_t> Dispatch(const Request& request);
    bool ContinuesTransfer(const Request& request) const;
    const PushKind* CurrentPushKind() const;
    std::vector<uint8_t> ApplyAnswerFaults(uint8_t head, std::vector<uint8_t> answer);

    // Faults.
    std::optional<uint8_t> TakeWriterFault(uint8_t command, uint32_t frame);
    const TargetFault* FindTargetFault(int socket, uint8_t command) const;
    bool TakeCrcError();

    // Shared state.
    TimePoint Now() const;
    bool IsGang() const { return variant_ == Variant::Gang; }
    int Sockets() const { return SocketCount(variant_); }
    bool SocketUsable(int socket) const;
    bool SocketFaulty(int socket) const;
    bool Busy() const;
    std::optional<SettingFacts> DefaultSetting() const;
    int ImageSlot(const Request& request) const;
    std::vector<uint8_t> StartPull(uint8_t command, size_t count,
                                   std::function<std::vector<uint8_t>(size_t)> item,
                                   std::vector<uint8_t> closing, std::vector<uint8_t> first);
    std::vector<uint8_t> StartPush(Push push, std::vector<uint8_t> first);
    void CountResult(uint8_t command, const SocketRun& run, LogCounters& log) const;

    // Start exchange and short commands.
    std::vector<uint8_t> OnStart(const Request& request);
    std::vector<uint8_t> IdentityItem() const;
    std::vector<uint8_t> InformationItem() const;
    std::vector<uint8_t> OnNext(const Request& request);
    std::vector<uint8_t> OnEnd(const Request& request);
    std::vector<uint8_t> OnBuildNumber(const Request& request);
    std::vector<uint8_t> OnButtonMask(const Request& request);
    std::vector<uint8_t> OnQuit(const Request& request);
    std::vector<uint8_t> OnStoredChecksum(const Request& request);
    std::vector<uint8_t> OnLogInfo(const Request& request);
    std::vector<uint8_t> OnLogClear(const Request& request);

    // Device commands and the progress poll.
    std::vector<uint8_t> OnDeviceCommand(const Request& request);
    std::vector<uint8_t> OnProgress(const Request& request);
    std::vector<uint8_t> ProgressAnswer(int socket) const;
    std::vector<uint8_t> OnReadBack(const Request& request);

    // Stored files.
    std::vector<uint8_t> OnPrmList(const Request& request);
    std::vector<uint8_t> OnPrmDownload(const Request& request);
    std::vector<uint8_t> OnPrmUpload(const Request& request);
    std::vector<uint8_t> OnSetList(const Request& request);
    std::vector<uint8_t> OnSetDownload(const Request& request);
    std::vector<uint8_t> OnSetUpload(const Request& request);
    std::vector<uint8_t> OnDefaultGet(const Request& request);
    std::vector<uint8_t> OnDefaultSet(const Request& request);
    std::vector<uint8_t> OnSetDelete(const Request& request);
    std::vector<uint8_t> OnFileFrame(const Request& request);
    std::vector<uint8_t> EndPrmDownload();
    std::vector<uint8_t> EndSetDownload();

    // Images.
    std::vector<uint8_t> OnImageDownload(const Request& request);
    std::vector<uint8_t> OnImageFrame(const Request& request);
    std::vector<uint8_t> EndImageDownload();
    std::vector<uint8_t> OnImageUpload(const Request& request);
    std::vector<uint8_t> OnImageInfo(const Request& request);

    // Firmware.
    std::vector<uint8_t> OnFirmwareUpdate(const Request& request);
    std::vector<uint8_t> OnFirmwareFrame(const Request& request);
    std::vector<uint8_t> EndFirmwareUpdate();
    std::vector<uint8_t> FirmwareAnswer(uint8_t head, uint8_t status, bool units) const;

    Variant variant_;
    double speed_;
    Clock clock_;
    std::string identity_;
    std::string serial_;
    Nand nand_;
    Versions versions_;
    std::array<bool, 8> fitted_{};
    Faults faults_;
    std::array<Target, 8> targets_{};
    std::array<std::optional<SocketRun>, 8> runs_{};
    std::optional<Pull> pull_;
    std::optional<Push> push_;
    uint8_t buttonMask_ = 0;
    bool startButtonPressed_ = false;
    uint32_t framesSeen_ = 0;
    bool dropped_ = false;
};

}  // namespace sim
