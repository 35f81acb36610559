// The operations of the library as the application runs them, against an in-process simulated
// writer: what the caller puts into the session first, how the operation is started and how its
// end is recognised. Shared by the fault-injection tables.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devctl/qel.h"
#include "sim/writer.h"
#include "support/session_fixture.h"
#include "support/sim_port.h"

namespace qeltest::faults {

using Bytes = std::vector<uint8_t>;

// Buffers the application owns and lends to the session's transfers.
struct CallerBuffers {
    Bytes image;     // an image to download (8 blocks)
    Bytes firmware;  // a firmware image (8 blocks)
    Bytes upload = Bytes(QelUPLOAD_BUFFER_SIZE);
    Bytes read = Bytes(QelREAD_BUFFER_SIZE);
    CallerBuffers();
};

struct OperationKind {
    const char* name;
    uint32_t state;  // Seq of the records that end it
    uint32_t (*start)(SessionBlock*);
    void (*prepare)(SessionBlock&, CallerBuffers&) = nullptr;  // inputs beyond the common ones
    bool deviceCommand = false;  // answered by the progress poll on its start record
    // Request heads whose answers it waits for: its first request, and a later frame (a pulled
    // item, a data block, the end request or the poll), 0 when it has none.
    uint8_t request = 0;
    uint8_t laterRequest = 0;
};

// The transfers (images, stored files, firmware, read-back, logs) and the initialization, which
// pulls lists and files as well.
std::span<const OperationKind> TransferKinds();
// Every operation: the transfers, the device commands and the short exchanges.
std::span<const OperationKind> AllKinds();

sim::Variant SimVariant();
// A writer ready for device commands, with a second setting in slot 2 (so that the default can
// change) and the faults given.
sim::WriterOptions FaultSimOptions(const sim::Faults& faults = {});

// The writer's stored files, comparable: a transfer that is cut off must leave them as they
// were or as a complete run leaves them, never in between.
struct StoredFiles {
    std::map<sim::PrmNumber, Bytes> parameterFiles;
    std::map<int, Bytes> settings;
    std::optional<int> defaultSlot;
    std::map<int, std::pair<std::string, Bytes>> images;  // name and data by slot
    std::optional<sim::Versions> versions;
    uint32_t logOk = 0, logNg = 0;
    bool operator==(const StoredFiles& other) const;
};
StoredFiles StoredFilesOf(const sim::Writer& writer);

// The files an operation fetches into the session, comparable the same way.
struct FetchedFiles {
    Bytes parameters, setting, uploadedSetting;
    bool operator==(const FetchedFiles&) const = default;
};
FetchedFiles FetchedFilesOf(const SessionBlock& session);

// Wraps the port of each new connection, e.g. to hold the worker at a chosen frame.
using PortWrapper =
    std::function<std::unique_ptr<qel::usb::UsbPort>(std::unique_ptr<qel::usb::UsbPort>)>;

// One simulated writer as the active driver's only device, with a session opened on it and
// reset, and the common inputs in place. Leaving the scope closes the session and restores the
// default driver.
class SimSession {
  public:
    explicit SimSession(const sim::WriterOptions& options = FaultSimOptions(),
                        PortWrapper wrap = nullptr);
    ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    SessionBlock* session() const { return fixture_->session(); }
    SessionFixture& fixture() { return *fixture_; }
    sim::Writer& writer() { return *writer_; }
    CallerBuffers& buffers() { return buffers_; }
    // The record of the reset that opened the link.
    const ProgressRecord& reset() const { return reset_; }

    // Puts the kind's inputs into the session, as the application does before the command.
    void Prepare(const OperationKind& kind);
    void Start(const OperationKind& kind) { kind.start(session()); }
    // Records up to the one that ends `kind` (its final record, or an entry failure), with the
    // progress poll sent on a device command's start record. Empty when none came in time.
    std::vector<ProgressRecord> AwaitEnd(const OperationKind& kind);
    std::vector<ProgressRecord> Run(const OperationKind& kind) {
        Prepare(kind);
        Start(kind);
        return AwaitEnd(kind);
    }

  private:
    std::shared_ptr<qel::usb::InProcessDriver> driver_;
    std::shared_ptr<sim::Writer> writer_;
    CallerBuffers buffers_;
    std::unique_ptr<SessionFixture> fixture_;
    ProgressRecord reset_{};
};

bool IsLinkFailure(uint32_t err);

}  // namespace qeltest::faults
