// Serving a simulated writer as a virtual writer: a Unix stream socket NAME.sock in the writer
// directory whose byte stream is the writer's USB link, beside NAME.desc (the USB description)
// and NAME.serial (the USB serial number). One client at a time: a client that connects while
// another is served is refused at once (its connection is closed).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sim/types.h"
#include "sim/writer.h"

namespace sim {

// $QEL_WRITER_DIR when set, else $XDG_RUNTIME_DIR/qel-writers, else /tmp/qel-writers-<uid>.
std::filesystem::path WriterDirectory();

struct VirtualWriterIdentity {
    std::string name;
    std::string description;  // e.g. "Application Kestrin-01"
    std::string serial;       // at most 16 characters
};

class VirtualWriter {
  public:
    // Writes NAME.desc and NAME.serial, then listens on NAME.sock. Refuses when a live writer
    // already serves that name; a stale socket left by a dead one is replaced.
    static Result<std::unique_ptr<VirtualWriter>> Open(const std::filesystem::path& directory,
                                                       const VirtualWriterIdentity& identity);
    // Removes the three files.
    ~VirtualWriter();

    const std::filesystem::path& SocketPath() const { return socketPath_; }

    // Serves clients until `stopFd` becomes readable (a signal handler writes to it).
    Status Serve(Writer& writer, int stopFd);

  private:
    VirtualWriter() = default;
    bool ServeClient(Writer& writer, int client, int stopFd);

    int listenFd_ = -1;
    std::filesystem::path socketPath_;
    std::filesystem::path descPath_;
    std::filesystem::path serialPath_;
};

}  // namespace sim
