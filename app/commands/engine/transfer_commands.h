// The window's commands that move files between the PC and the writer: the program image's
// download (chooser with the security box, the library's load, download, image information),
// its upload into an S-record file, the checksum display of the stored image, the read of
// targets into S-record files and the firmware updates (with the template stage of old units).
//
// Each command asks the operator through FileDialogs and TransferHost, prepares the session and
// sends its requests through the SessionEngine; the window hands it each request's end
// (Finished as the engine's finisher, Failed as its failure watcher).
// Output files go through the front-end layer's operator-file step: written whole or not at all,
// a file that was there stays as it was, and the operator is told which path failed.
#pragma once

#include <commands/read_back.h>
#include <commands/request_table.h>
#include <devctl/qel.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_dialogs.h"
#include "language.h"
#include "message_boxes.h"
#include "session_engine.h"
#include "shell_variant.h"
#include "shell_view.h"
#include "transfer_host.h"

namespace qelshell {

class TransferCommands final {
  public:
    // `loadWindow` receives the loader's notification (QelWM_HEX_NOTIFY); the window hands
    // each one to OnLoadNotify.
    TransferCommands(const ShellVariant& variant, Language language, SessionEngine& engine,
                     ShellView& view, MessageBoxes& boxes, FileDialogs& dialogs, TransferHost& host,
                     QelWindow* loadWindow);
    ~TransferCommands();
    TransferCommands(const TransferCommands&) = delete;
    TransferCommands& operator=(const TransferCommands&) = delete;

    void HexDownload();
    void HexUpload();
    void StoredChecksum();
    void Read();
    void GangFirmware();  // the gang writer's own firmware
    void UnitFirmware();  // the socket units' (gang) or the single writer's firmware

    // One loader notification.
    void OnLoadNotify();

    // A request ended well: what it leaves to do (a file written, a message); the request
    // returned is sent next.
    std::optional<qel::commands::RequestKind> Finished(qel::commands::RequestKind kind);
    // A request failed (the engine has shown why): the chain it belonged to ends.
    void Failed(qel::commands::RequestKind kind);

    void UseDialogs(FileDialogs& dialogs) { dialogs_ = &dialogs; }
    void UseHost(TransferHost& host) { host_ = &host; }

    // How long the writer is given to restart after a firmware update.
    static constexpr int kFirmwareRestartMs = 3000;

  private:
    enum class LoadPurpose { None, Download, GangFirmware, UnitFirmware };

    bool StartLoad(const std::string& path, uint32_t markerMode, LoadPurpose purpose);
    void CloseLoad();
    void LoadFinished(const HexProgressRecord& record);
    void SendImage(const HexProgressRecord& record);
    void SendFirmware(uint32_t target);
    // Sends now, or after the chain that runs (the load ended while the writer was busy).
    void SendWhenFree(qel::commands::RequestKind kind);
    void FirmwareUpdated();
    void UploadDone();
    std::optional<qel::commands::RequestKind> ReadDone();
    // False (and the operator told) when the file was not written.
    bool WriteOutput(const std::string& path, const std::string& text);
    void Warn(const std::string& text);
    bool RequireSession();
    bool RequireDefaultSetting();
    void ResetTemplateStage();

    const ShellVariant& variant_;
    Language language_;
    SessionEngine& engine_;
    ShellView& view_;
    MessageBoxes& boxes_;
    FileDialogs* dialogs_;
    TransferHost* host_;
    QelWindow* loadWindow_;

    HexLoadContext* load_ = nullptr;
    std::string loadPath_;
    LoadPurpose purpose_ = LoadPurpose::None;
    bool security_ = false;
    std::vector<uint8_t> image_;     // the image being downloaded; the session points into it
    std::vector<uint8_t> firmware_;  // likewise for a firmware update

    std::string uploadPath_;
    bool checksumPending_ = false;
    std::string deviceChecksum_;

    std::string readPath_;
    std::vector<unsigned> readSockets_;  // still to read, 1-based; the front one is running
    qel::commands::ReadRange readRange_;

    std::string firmwarePath_;      // the operator's unit firmware, kept for the second stage
    bool templatePending_ = false;  // the template is being sent; the start then re-enters
    bool templateDone_ = false;     // the template went: the operator's file follows
};

}  // namespace qelshell
