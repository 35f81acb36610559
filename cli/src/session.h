// One library session and the command line's blocking wrapper around the front-end layer's
// request tracker: every request goes in two stages (a reset, then the request once the reset
// has completed), and the tracker follows it record by record until its operation has ended.
// Every wait is bounded: a writer that stays silent for the time limit ends the request as a
// link failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli_variant.h"
#include "commands/record.h"
#include "commands/request_table.h"
#include "commands/request_tracker.h"
#include "devctl/qel.h"
#include "exit_codes.h"
#include "language.h"
#include "layer.h"
#include "notifier.h"

namespace qelcli {

// How a request ended, for the command line: its exit code and the operator's text.
struct Outcome {
    ExitCode exit = ExitCode::kOk;
    uint32_t code = 0;  // Err of the failure record
    std::string title;
    std::string text;  // what the operator reads: the record's text, or ours
    bool timedOut = false;

    bool ok() const { return exit == ExitCode::kOk; }
};

using RecordHandler = std::function<void(const Record&)>;

class Session {
  public:
    struct Options {
        const CliVariant* variant = nullptr;
        Language language = Language::kEnglish;
        std::chrono::milliseconds timeout{30000};
        std::string writer;  // the writer to open (QelFlshOpen's name); empty: the first one
        // Told once when a request waits for a writer that is still busy.
        std::function<void(const std::string&)> note;
    };

    // Null when the library cannot open a session.
    static std::unique_ptr<Session> Open(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SessionBlock& Block() { return *block_; }
    const Options& options() const { return options_; }

    // Stage 1: the reset, which opens the link the first time.
    // Every request below waits for a writer that refuses it as busy (code 28: an operation of
    // an earlier program still runs) and tries again, until the time limit. After SIGINT or
    // SIGTERM no request starts and the running one ends at once as interrupted.
    Outcome Reset();
    // Stage 2 alone: the request, followed to its end.
    Outcome Command(const Request& request, const RecordHandler& onRecord = {});
    // Both stages.
    Outcome Run(const Request& request, const RecordHandler& onRecord = {});

    // Reads the USB device information of the open link (no record on success); its failure
    // shows up as the failure of the next request.
    void RequestDeviceInformation();

    // Buffers the library reads or fills; owned here so that they outlive the session.
    uint8_t* UploadBuffer();
    uint8_t* ReadBuffer();
    uint8_t* HoldImage(std::vector<uint8_t> bytes);
    uint8_t* HoldFirmware(std::vector<uint8_t> bytes);

  private:
    Session() = default;
    Outcome Follow(qel::commands::RequestTracker& tracker, const RecordHandler& onRecord);
    Outcome CommandOnce(const Request& request, const RecordHandler& onRecord);
    Outcome RunOnce(const Request& request, const RecordHandler& onRecord);
    Outcome WhileBusy(const std::function<Outcome()>& attempt);
    // The next record, or false when none came within the time limit or a signal arrived.
    bool NextRecord(Record& record);
    Outcome TimedOut() const;
    Outcome Stopped() const;
    Outcome NotPosted(const Request& request, uint32_t posted) const;
    Outcome Failure(const qel::commands::Outcome& failure) const;

    Options options_;
    std::unique_ptr<Notifier> notifier_ = std::make_unique<Notifier>();
    std::vector<uint8_t> upload_;
    std::vector<uint8_t> read_;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> firmware_;
    SessionBlock* block_ = nullptr;  // closed first, before the buffers above go
};

}  // namespace qelcli
