// UsbDriver over Unix stream sockets: the virtual writers. Writer NAME lives in the writer
// directory as NAME.sock (the socket; its byte stream is the USB link's), NAME.desc (the USB
// description text) and NAME.serial (the USB serial number). Whatever serves a socket there is a
// writer to the library: the simulator daemon or a test peer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usb/usb_driver.h"

namespace qel::usb {

// $QEL_WRITER_DIR when set, else $XDG_RUNTIME_DIR/qel-writers, else /tmp/qel-writers-<uid>.
std::filesystem::path WriterDirectory();

class SocketDriver : public UsbDriver {
  public:
    // Looks in WriterDirectory(), resolved again at every enumeration.
    SocketDriver() = default;
    // Looks in `directory` only.
    explicit SocketDriver(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // Writers in name order; a NAME.sock without a readable NAME.desc is not a writer.
    uint32_t Count() override;
    std::string Description(uint32_t index) override;
    // Connects to the writers whose description equals `description`, in name order, and returns
    // the first connection that succeeds (a stale socket left by a writer that died is skipped).
    std::unique_ptr<UsbPort> OpenByDescription(std::string_view description) override;
    // As Count(), leaving out writers whose socket refuses connections (left behind by a daemon
    // that died). Each writer is probed with a connection that is closed at once.
    std::vector<DeviceEntry> Devices() override;
    // A writer is named by its name or by its serial number. An open port holds the writer:
    // until it closes, every other open of that writer, from any program, is kInUse.
    OpenResult OpenByName(std::string_view name, const DescriptionFilter& accept) override;
    OpenResult OpenFirst(std::string_view description) override;

  private:
    struct Writer {
        std::string name;
        std::string description;
        std::string serial;
    };
    std::filesystem::path Directory() const;
    // Opens skip stale sockets by themselves (the connection fails), so only listings probe.
    static std::vector<Writer> ListWriters(const std::filesystem::path& directory, bool skipStale);
    static OpenResult Open(const std::filesystem::path& directory, const Writer& writer);

    std::optional<std::filesystem::path> directory_;
    std::mutex mutex_;
    std::vector<Writer> writers_;  // as of the last Count()
};

}  // namespace qel::usb
