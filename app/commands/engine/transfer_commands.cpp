/*
 * Runs the window's transfer commands: loading a program or firmware file through the hex loader,
 * uploading the stored image or its checksum, and reading targets back into files. Commands check
 * the session and the output files, fill the session block and hand the request to SessionEngine.
 * Loads report through OnLoadNotify up to the loader's final record, and then LoadFinished sends
 * the image. When the engine reports a request's end, Finished writes outputs and may return a
 * follow-up request; Failed drops the pending state. Unit firmware may first pass through a
 * template stage tracked by templatePending_ and templateDone_.
 */
#include "transfer_commands.h"

#include <commands/checksum_display.h>
#include <commands/checksums.h>
#include <commands/loaded_image.h>
#include <commands/operator_file.h>
#include <commands/request_inputs.h>
#include <commands/srecord_writer.h>
#include <commands/version_checks.h>
#include <result_texts.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>

#include "firmware_template.h"
#include "shell_texts.h"
#include "socket_choice.h"
#include "transfer_texts.h"

namespace qelshell {
namespace {

using qel::commands::RequestKind;

// The loader's record kind that, at 100 percent, marks a finished load.
constexpr uint32_t kLoaderRecordKind = 5;
// Marker modes for QelHexOpen: one for images, one for unit firmware and one for gang firmware.
constexpr uint32_t kImageMarkers = 0;
constexpr uint32_t kUnitFirmwareMarker = 1;  // "apply"
constexpr uint32_t kGangFirmwareMarker = 2;  // "applygang"
// The targets FillFirmware is given for the gang writer itself and for the socket units.
constexpr uint32_t kGangWriterTarget = 1;
constexpr uint32_t kUnitTarget = 2;
// The writer result meaning the firmware was accepted.
constexpr uint8_t kWriterTookIt = 1;
constexpr const char* kChecksumCaption = "Checksum";

// Measures the text first, then writes it into a string of that length; the +1 leaves room for
// snprintf's terminator. A negative measure, from a format error, gives an empty string. Both
// strings are always passed, so a format with one %s simply ignores b.
std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
    const int size = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string text(size_t(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str());
    return text;
}

// The two kinds with no reason of their own get a fixed phrase; every other kind uses the fault's
// reason.
std::string FaultReason(const qel::commands::FileFault& fault) {
    using Kind = qel::commands::FileFault::Kind;
    if (fault.kind == Kind::kNotRegular) return "not a regular file";
    if (fault.kind == Kind::kNoName) return "no file name";
    return fault.reason;
}

// What would stop the output file before anything is transferred: a path the operator-file
// step refuses, or a folder that is not there.
std::optional<qel::commands::FileFault> CheckOutput(const std::string& path) {
    if (auto fault = qel::commands::CheckOutputPath(path)) return fault;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // An empty folder means a bare file name, which is accepted here. A folder that is missing or
    // not a directory is reported as a write failure with the ENOENT text.
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return std::nullopt;
    return qel::commands::FileFault{qel::commands::FileFault::Kind::kWriteFailed, path,
                                    std::strerror(ENOENT)};
}

}  // namespace

// The dialogs and the host are kept as pointers, the engine, view and boxes as references; all
// must outlive this object.
TransferCommands::TransferCommands(const ShellVariant& variant, Language language,
                                   SessionEngine& engine, ShellView& view, MessageBoxes& boxes,
                                   FileDialogs& dialogs, TransferHost& host, QelWindow* loadWindow)
    : variant_(variant),
      language_(language),
      engine_(engine),
      view_(view),
      boxes_(boxes),
      dialogs_(&dialogs),
      host_(&host),
      loadWindow_(loadWindow) {}

// Closes a load still open when the object goes away.
TransferCommands::~TransferCommands() {
    CloseLoad();
}

// ---- choosing and loading -------------------------------------------------------------------

void TransferCommands::HexDownload() {
    engine_.ClearDisplay();
    engine_.TraceLine(">>COMMAND: LoadFile Open()");
    const auto choice = host_->ChooseProgramFile(ProgramFileFilters(language_));
    if (!choice) {
        engine_.TraceLine("Cancel Load File.");
        return;
    }
    // The security choice is kept until LoadFinished puts it into the download.
    security_ = choice->security;
    view_.ShowProgress(0);
    // Only a file the loader refuses to open shows this message; errors during the load come
    // through OnLoadNotify.
    if (!StartLoad(choice->path, kImageMarkers, LoadPurpose::Download)) {
        boxes_.Show(BoxIcon::Information, TextOf(TransferText::WarningCaption, language_),
                    TextOf(TransferText::NotHexFile, language_));
    }
}

void TransferCommands::GangFirmware() {
    engine_.ClearDisplay();
    engine_.TraceLine(">>COMMAND: Update GANG Firmware");
    const auto path = dialogs_->OpenFile(ChoiceOf(Chooser::GangFirmware, language_));
    if (!path) {
        engine_.TraceLine("Cancel Update Firmware.");
        return;
    }
    if (!StartLoad(*path, kGangFirmwareMarker, LoadPurpose::GangFirmware)) {
        boxes_.Show(BoxIcon::Error, TextOf(TransferText::WarningCaption, language_),
                    TextOf(TransferText::FirmwareFileMissing, language_));
    }
}

void TransferCommands::UnitFirmware() {
    std::string path;
    // There are three paths here. In the template stage the shipped file is used, with no chooser.
    // Just after the template the operator's remembered file is used. Otherwise the operator
    // chooses a file and it is remembered in firmwarePath_.
    if (templatePending_) {
        // The template stage: no chooser, the file the package ships.
        const auto found = FindTemplateFirmware(host_->DataFolders());
        // A template that cannot be found leaves the path empty, which leads to the error below
        // and ends the stage.
        path = found.value_or(std::string());
    } else {
        engine_.ClearDisplay();
        engine_.TraceLine(">>COMMAND: Update Firmware");
        if (templateDone_) {
            path = firmwarePath_;
        } else {
            const auto chosen = dialogs_->OpenFile(ChoiceOf(Chooser::UnitFirmware, language_));
            if (!chosen) {
                engine_.TraceLine("Cancel Update Firmware.");
                return;
            }
            path = firmwarePath_ = *chosen;
        }
    }
    if (path.empty() || !StartLoad(path, kUnitFirmwareMarker, LoadPurpose::UnitFirmware)) {
        boxes_.Show(BoxIcon::Error, TextOf(TransferText::WarningCaption, language_),
                    TextOf(TransferText::FirmwareFileMissing, language_));
        ResetTemplateStage();
    }
}

bool TransferCommands::StartLoad(const std::string& path, uint32_t markerMode,
                                 LoadPurpose purpose) {
    // Only one load runs at a time: an earlier one still open is dropped here.
    CloseLoad();
    const SessionBlock* session = engine_.Session();
    // Without a session the loader is given QelLINK_CLOSED instead of a link handle.
    load_ = QelHexOpen(path.c_str(), loadWindow_, QelWM_HEX_NOTIFY, nullptr,
                       session ? session->LinkHandle : QelLINK_CLOSED, markerMode);
    if (!load_) return false;
    loadPath_ = path;
    purpose_ = purpose;
    engine_.TraceLine(">> LoadFile Reading....");
    return true;
}

void TransferCommands::CloseLoad() {
    if (load_) QelHexClose(load_);
    load_ = nullptr;
    // Clearing the purpose means a later record of a closed load sends nothing.
    purpose_ = LoadPurpose::None;
}

void TransferCommands::OnLoadNotify() {
    // A notification of a load closed since, or of one still running, is not this load's
    // record: reading the ring for it would take the real record's place.
    if (!load_ || load_->LoadResult == 0) return;
    const HexProgressRecord* fetched = QelHexGetProg(load_);
    if (!fetched) return;
    // The record is copied so it can still be read after CloseLoad.
    const HexProgressRecord record = *fetched;
    view_.ShowProgress(int(record.Percent));
    if (record.ErrorCode != 0) {
        engine_.TraceLine("Error on Load File");
        view_.ShowProgress(0);
        CloseLoad();
        ResetTemplateStage();
        boxes_.Show(BoxIcon::Error, "Warning", LoadErrorText(record.ErrorCode));
        return;
    }
    // Intermediate records only move the progress bar; only the loader's final kind at 100
    // completes the load.
    if (record.Kind == kLoaderRecordKind && record.Percent == 100) LoadFinished(record);
}

void TransferCommands::LoadFinished(const HexProgressRecord& record) {
    engine_.TraceLine(record.Text);
    view_.ShowProgress(0);
    // The purpose is saved first because CloseLoad resets purpose_ to None.
    const LoadPurpose purpose = purpose_;
    qel::commands::LoadedImage image = qel::commands::ImageFromLoad(*load_, record, loadPath_);
    // The copy is taken: the loader's 8 MiB go at once, not at the next load.
    CloseLoad();
    SessionBlock* session = engine_.Session();

    if (purpose == LoadPurpose::Download) {
        // An oversized image is refused and nothing is sent.
        if (image.size > qel::commands::kMaxDownloadImage) {
            boxes_.Show(BoxIcon::Error, "Warning", TextOf(TransferText::ImageTooLarge, language_));
            return;
        }
        // image_ owns the bytes and the download only spans them, so image_ must stay unchanged
        // until the request has been sent.
        image_ = std::move(image.bytes);
        if (session) {
            qel::commands::DownloadImage download;
            download.fileName = image.fileName;
            download.bytes = std::span(image_);
            download.start = image.start;
            download.end = image.end;
            download.checksum = image.checksum;
            download.timestamp = image.timestamp;
            download.security = security_;
            qel::commands::FillImageDownload(*session, download);
        }
        // The request is queued even without a session; only the filling is skipped.
        SendWhenFree(RequestKind::kImageDownload);
        return;
    }
    if (purpose == LoadPurpose::GangFirmware) {
        firmware_ = std::move(image.bytes);
        SendFirmware(kGangWriterTarget);
        return;
    }
    if (purpose != LoadPurpose::UnitFirmware) return;
    const unsigned sockets = variant_.gang ? QelSOCKETS : 1;
    // The template itself and the operator's file after it are sent as they are.
    if (session && !templatePending_ && !templateDone_ &&
        qel::commands::NeedsTemplateFirmware(*session, sockets, image.size)) {
        templatePending_ = true;
        engine_.TraceLine("Template firmware first: " + std::string(kTemplateFirmwareName));
        // This re-enters UnitFirmware in the template stage. The template's own LoadFinished skips
        // this check because templatePending_ is set.
        UnitFirmware();
        return;
    }
    // templatePending_ is left set for the template itself; Finished clears it when the following
    // start completes.
    templateDone_ = false;
    firmware_ = std::move(image.bytes);
    // The units are target 2 on the gang writer; the single writer takes its firmware as target 1.
    SendFirmware(variant_.gang ? kUnitTarget : kGangWriterTarget);
}

void TransferCommands::SendFirmware(uint32_t target) {
    if (SessionBlock* session = engine_.Session()) {
        // The session gets a span over firmware_, which must stay unchanged until the request has
        // been sent.
        qel::commands::FillFirmware(*session, std::span(firmware_), target);
    }
    SendWhenFree(RequestKind::kFirmware);
}

void TransferCommands::SendWhenFree(RequestKind kind) {
    // When a command is running, the request is queued to run after the current chain instead of
    // being sent now.
    if (engine_.State().idle) {
        engine_.Send(kind);
    } else {
        engine_.RunAfterChain(kind);
    }
}

// ---- upload, checksum, read -----------------------------------------------------------------

bool TransferCommands::RequireSession() {
    if (engine_.Session()) return true;
    Warn(TextOf(ShellText::NoWriterSession, language_));
    return false;
}

bool TransferCommands::RequireDefaultSetting() {
    // This dereferences the session, so it must only be called after RequireSession succeeded.
    if (engine_.Session()->DefaultSetPresent != 0) return true;
    Warn(TextOf(TransferText::NoDefaultSetting, language_));
    return false;
}

void TransferCommands::HexUpload() {
    engine_.ClearDisplay();
    engine_.TraceLine(">>COMMAND: HEX Upload ");
    if (!RequireSession()) return;
    // The gang writer keeps one image per setting slot and uploads the default one.
    if (variant_.gang && !RequireDefaultSetting()) return;
    if (!engine_.Session()->UploadBuffer) {
        Warn(TextOf(TransferText::NoTransferBuffer, language_));
        return;
    }
    const auto path = dialogs_->SaveFile(ChoiceOf(Chooser::SRecordFile, language_));
    if (!path) {
        engine_.TraceLine("Cancel Upload File.");
        return;
    }
    // A folder or device in the way is found before the transfer, not after it.
    if (const auto fault = CheckOutput(*path)) {
        Warn(Format(TextOf(TransferText::FileNotWritten, language_), *path, FaultReason(*fault)));
        return;
    }
    uploadPath_ = *path;
    // A plain upload: UploadDone writes the file instead of showing checksums.
    checksumPending_ = false;
    engine_.Send(RequestKind::kImageUpload);
}

void TransferCommands::StoredChecksum() {
    if (!RequireSession()) return;
    if (variant_.gang && !RequireDefaultSetting()) return;
    if (!engine_.Session()->UploadBuffer) {
        Warn(TextOf(TransferText::NoTransferBuffer, language_));
        return;
    }
    // No path is set: the stored checksum's completion sets checksumPending_ and chains an upload,
    // which shows sums instead of saving.
    uploadPath_.clear();
    checksumPending_ = false;
    engine_.Send(RequestKind::kStoredChecksum);
}

void TransferCommands::Read() {
    if (!RequireSession() || !RequireDefaultSetting()) return;
    SessionBlock& session = *engine_.Session();
    if (!qel::commands::ReadOffered(session)) {
        Warn(TextOf(TransferText::ReadNotOffered, language_));
        return;
    }
    const qel::commands::ReadRange range = qel::commands::ReadRangeOf(session);
    if (!range.Fits()) {
        // The refused range's length is put into the message.
        Warn(Format(TextOf(TransferText::ReadRangeRefused, language_),
                    std::to_string(range.length)));
        return;
    }
    if (!session.ReadBuffer) {
        Warn(TextOf(TransferText::NoTransferBuffer, language_));
        return;
    }
    // The single writer always reads socket 1.
    std::vector<unsigned> sockets{1};
    if (variant_.gang) {
        const SocketFlags offered = OfferedSockets(session, QelSOCKETS);
        const auto chosen = host_->ChooseSockets(offered);
        // When the chooser is cancelled or nothing offered is ticked, nothing is read.
        if (!chosen) return;
        sockets = ChosenSockets(*chosen, offered);
        if (sockets.empty()) return;
    }
    const auto path = dialogs_->SaveFile(ChoiceOf(Chooser::SRecordFile, language_));
    if (!path) {
        engine_.TraceLine("Cancel Read Command.");
        return;
    }
    // Every output is checked first: nothing is read when one of them cannot be written.
    for (unsigned socket : sockets) {
        const std::string file = qel::commands::ReadBackPath(*path, socket, variant_.gang);
        if (const auto fault = CheckOutput(file)) {
            Warn(
                Format(TextOf(TransferText::FileNotWritten, language_), file, FaultReason(*fault)));
            return;
        }
    }
    readPath_ = *path;
    readSockets_ = sockets;
    readRange_ = range;
    // Only the first socket is filled here; each later one is filled by ReadDone when the previous
    // read ends.
    qel::commands::FillRead(session, sockets.front(), uint32_t(range.length));
    engine_.Send(RequestKind::kRead);
}

// ---- completions --------------------------------------------------------------------------

std::optional<RequestKind> TransferCommands::Finished(RequestKind kind) {
    SessionBlock* session = engine_.Session();
    // Without a session nothing follows and no output is written.
    if (!session) return std::nullopt;
    switch (kind) {
        case RequestKind::kImageDownload:
            return RequestKind::kImageInfo;
        case RequestKind::kStoredChecksum:
            // The writer's checksum text is kept so UploadDone can show it next to the sums it
            // computes.
            deviceChecksum_ = qel::commands::StoredChecksumText(*session);
            // Shown also while the trace is off.
            view_.AppendTrace("CheckSum> " + deviceChecksum_);
            checksumPending_ = true;
            return RequestKind::kImageUpload;
        case RequestKind::kImageUpload:
            UploadDone();
            return std::nullopt;
        case RequestKind::kRead:
            return ReadDone();
        case RequestKind::kFirmware:
            FirmwareUpdated();
            return std::nullopt;
        case RequestKind::kStart:
            // A start that completes outside the template stage ends here with nothing further.
            if (templatePending_) {
                // The template is in; the operator's file follows without a chooser, once the
                // start's own requests have ended.
                templatePending_ = false;
                templateDone_ = true;
                UnitFirmware();
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void TransferCommands::Failed(RequestKind kind) {
    // Each failure clears only its own pending state, so a later completion does not act on stale
    // paths or sockets.
    switch (kind) {
        case RequestKind::kStoredChecksum:
        case RequestKind::kImageUpload:
            checksumPending_ = false;
            uploadPath_.clear();
            break;
        case RequestKind::kRead:
            readSockets_.clear();
            break;
        case RequestKind::kFirmware:
        case RequestKind::kStart:
            ResetTemplateStage();
            break;
        default:
            break;
    }
}

void TransferCommands::UploadDone() {
    const SessionBlock& session = *engine_.Session();
    // The pending flag decides between showing checksums and saving a file. It is cleared first so
    // a later upload starts clean.
    const bool forChecksum = checksumPending_;
    checksumPending_ = false;
    const std::string path = std::move(uploadPath_);
    uploadPath_.clear();
    // An upload with neither a checksum pending nor a path has nothing to show or save.
    if (!forChecksum && path.empty()) return;
    // A writer without an image answers with an empty one: that is said, not saved.
    if (session.ImageLength == 0 || !session.UploadBuffer) {
        Warn(TextOf(TransferText::NoImageStored, language_));
        return;
    }
    if (forChecksum) {
        // The sums cover at most the upload buffer's size, whatever length the writer reports.
        const uint32_t length = std::min<uint32_t>(session.ImageLength, QelUPLOAD_BUFFER_SIZE);
        const qel::commands::CrcSums sums =
            qel::commands::ChecksumDisplaySums(std::span(session.UploadBuffer, length));
        boxes_.Show(BoxIcon::Information, kChecksumCaption,
                    qel::commands::ChecksumDisplayText(deviceChecksum_, sums, variant_.gang));
        // Thirty spaces blank the status line once the sums are shown.
        view_.ShowStatusLine(std::string(30, ' '));
        return;
    }
    if (WriteOutput(path, qel::commands::UploadedImageText(session))) {
        engine_.TraceLine("Upload file written: " + path);
    }
}

std::optional<RequestKind> TransferCommands::ReadDone() {
    // One socket is handled per completion. With sockets {1, 3}, the first read writes socket 1's
    // file, fills socket 3 and returns kRead; the second writes socket 3's file and ends the
    // chain.
    if (readSockets_.empty()) return std::nullopt;
    SessionBlock& session = *engine_.Session();
    const unsigned socket = readSockets_.front();
    readSockets_.erase(readSockets_.begin());
    const std::string path = qel::commands::ReadBackPath(readPath_, socket, variant_.gang);
    if (!WriteOutput(path, qel::commands::ReadBackText(session.ReadBuffer, readRange_))) {
        readSockets_.clear();  // the next socket's file would fail the same way
        return std::nullopt;
    }
    engine_.TraceLine("Read file written: " + path);
    if (readSockets_.empty()) return std::nullopt;
    qel::commands::FillRead(session, readSockets_.front(), uint32_t(readRange_.length));
    return RequestKind::kRead;
}

void TransferCommands::FirmwareUpdated() {
    // The update's records end well whatever the writer did with the image; its status says.
    const uint8_t status = uint8_t(engine_.Session()->WriterResult);
    const bool taken = status == kWriterTookIt;
    if (!taken) ResetTemplateStage();
    // The box and the restart wait kFirmwareRestartMs. The kStart sent afterwards is what moves a
    // pending template stage on, in Finished.
    host_->After(kFirmwareRestartMs, [this, taken, status] {
        if (taken) {
            boxes_.Show(BoxIcon::Warning, variant_.product,
                        TextOf(TransferText::FirmwareDone, language_));
        } else {
            const char* text = qel::messages::WriterErrorText(
                status, language_ == Language::English, variant_.product);
            boxes_.Show(BoxIcon::Error, variant_.product,
                        Format(TextOf(TransferText::FirmwareRefused, language_), text));
        }
        engine_.Send(RequestKind::kStart);
    });
}

bool TransferCommands::WriteOutput(const std::string& path, const std::string& text) {
    // Success is reported by the absence of a fault; a failure shows the path and reason and is
    // traced.
    const auto fault = qel::commands::WriteOperatorFile(path, text);
    if (!fault) return true;
    Warn(Format(TextOf(TransferText::FileNotWritten, language_), path, FaultReason(*fault)));
    engine_.TraceLine("File not written: " + path);
    return false;
}

void TransferCommands::Warn(const std::string& text) {
    // Every warning uses the product name as its caption.
    boxes_.Show(BoxIcon::Warning, variant_.product, text);
}

void TransferCommands::ResetTemplateStage() {
    // Both flags are cleared, so the next unit firmware command opens the chooser again and the
    // template check runs anew.
    templatePending_ = false;
    templateDone_ = false;
}

}  // namespace qelshell
