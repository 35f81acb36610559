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

  private:
    struct Writer {
        std::string name;
        std::string description;
    };
    std::filesystem::path Directory() const;
    static std::vector<Writer> ListWriters(const std::filesystem::path& directory);

    std::optional<std::filesystem::path> directory_;
    std::mutex mutex_;
    std::vector<Writer> writers_;  // as of the last Count()
};

}  // namespace qel::usb
