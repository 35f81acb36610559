// image inspect / download / upload.
#include <cstring>

#include "commands.h"
#include "commands/checksums.h"
#include "commands/hex_text.h"
#include "commands/loaded_image.h"
#include "commands/operator_file.h"
#include "commands/request_inputs.h"
#include "commands/session_facts.h"
#include "commands/srecord_writer.h"
#include "connection.h"
#include "file_texts.h"
#include "image_file.h"
#include "layer.h"
#include "output_check.h"
#include "requests.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// Serves image inspect, download and upload. Load checks that the input file exists and reads it
// with LoadImageFile, turning a load failure into kBadInput; inspect only reports what was read,
// without connecting. Download checks the size, connects, and on a gang writer requires a default
// slot through RequireDefaultSlot. It then fills the block through FillDownload, sends the image,
// and reads the stored image's information back to compare CRCs. Upload checks the output path,
// connects, requires the default slot, runs the upload into the session's upload buffer and writes
// it out as S-record text.
std::variant<LoadedImage, ExitCode> Load(Context& context, std::string_view command,
                                         const std::string& file, uint32_t markerMode) {
    if (auto exit = RequireInputFile(context, command, file)) return *exit;
    auto loaded = LoadImageFile(file, markerMode, context.timeout, context.language);
    if (auto* failure = std::get_if<LoadFailure>(&loaded)) {
        return EndWithFailure(context, command, ExitCode::kBadInput,
                              Say(Text::kImageLoadFailed, context.language, {file, failure->text}),
                              failure->code);
    }
    return std::get<LoadedImage>(std::move(loaded));
}

// The gang writer keeps one image per setting slot and always uses the default one.
std::optional<ExitCode> RequireDefaultSlot(Context& context, std::string_view command,
                                           Connection& connection) {
    if (!context.variant.gang || DefaultSlot(connection.session->Block())) return std::nullopt;
    connection.Quit(Outcome{});
    return EndWithFailure(context, command, ExitCode::kWriterRefused,
                          Say(Text::kNoDefaultSetting, context.language));
}

// Copies the loaded image's facts into a DownloadImage and lets FillImageDownload write them into
// the session block. The bytes span starts at the pointer HoldImage returns and covers
// image.bytes.size() bytes.
void FillDownload(Session& session, const LoadedImage& image, bool security) {
    DownloadImage download;
    download.fileName = image.fileName;
    download.bytes = std::span(session.HoldImage(image.bytes), image.bytes.size());
    download.start = image.start;
    download.end = image.end;
    download.checksum = image.checksum;
    download.timestamp = image.timestamp;
    download.security = security;
    FillImageDownload(session.Block(), download);
}

}  // namespace

ExitCode RunImageInspect(Context& context, const std::string& file) {
    constexpr const char* kCommand = "image inspect";
    // Inspect and download both load with marker mode 0.
    auto loaded = Load(context, kCommand, file, 0);
    if (auto* exit = std::get_if<ExitCode>(&loaded)) return *exit;
    const LoadedImage& image = std::get<LoadedImage>(loaded);
    // The CRC-32/BZIP2 value is computed locally over the loaded bytes and reported next to the
    // image's own checksum, not compared with it.
    const std::string crc = Hex32(Crc32Bzip2(image.bytes));
    JsonObject fields;
    fields.Add("file", file).Add("start", Hex32(image.start)).Add("low", Hex32(image.lowAddress));
    fields.Add("end", Hex32(image.end)).Add("size", image.size);
    fields.Add("checksum", Hex16(image.checksum)).Add("crc32", crc);
    fields.Add("timestamp", image.timestamp);
    return EndWithSuccess(context, kCommand, fields,
                          SayCounted(Text::kImageSummary, context.language, image.size,
                                     {image.fileName, Hex32(image.lowAddress), Hex32(image.end),
                                      std::to_string(image.size), Hex16(image.checksum), crc}));
}

ExitCode RunImageDownload(Context& context, const std::string& file, bool security) {
    constexpr const char* kCommand = "image download";
    auto loaded = Load(context, kCommand, file, 0);
    if (auto* exit = std::get_if<ExitCode>(&loaded)) return *exit;
    const LoadedImage& image = std::get<LoadedImage>(loaded);
    // The size limit is checked before connecting, so an oversize image fails as bad input without
    // opening the writer.
    if (image.size > kMaxDownloadImage) {
        return EndWithFailure(
            context, kCommand, ExitCode::kBadInput,
            Say(Text::kImageTooLarge, context.language, {file, std::to_string(image.size)}));
    }

    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    if (auto exit = RequireDefaultSlot(context, kCommand, connection)) return *exit;
    Session& session = *connection.session;
    // An image outside the setting's address range is only noted, and the download still goes
    // ahead; the note shows both ranges as low-end pairs.
    if (const auto range = ImageOutsideSettingRange(session.Block(), image.lowAddress, image.end)) {
        context.reporter.Note(Say(Text::kImageOutsideRange, context.language,
                                  {file, Hex32(image.lowAddress) + "-" + Hex32(image.end),
                                   Hex32(range->start) + "-" + Hex32(range->end)}));
    }

    FillDownload(session, image, security);
    // Read right after filling and before the transfer, so it holds the value the block has after
    // FillDownload. The image-info request later writes the same field with what the writer
    // stored.
    const uint32_t crc = session.Block().ImageCrc;
    Outcome download = session.Run(RequestOf(context.variant, RequestKind::kImageDownload),
                                   TransferProgress(context.reporter, kCommand));
    if (!download.ok()) {
        connection.Quit(download);
        return EndWithStoreOutcome(context, kCommand, download, "info");
    }
    // Read the stored image's information back: the writer must hold what was sent.
    Outcome info = session.Run(RequestOf(context.variant, RequestKind::kImageInfo));
    // The connection is closed before the info outcome is checked, so every path below runs
    // without it.
    connection.Quit(info);
    if (!info.ok()) return EndWithStoreOutcome(context, kCommand, info, "info");
    // Example: if the block held 0x1234ABCD after filling and the writer then reports 0x1234ABCE,
    // the command fails with kWriterRefused, showing the writer's value first and the sent one
    // second.
    if (session.Block().ImageCrc != crc) {
        return EndWithFailure(context, kCommand, ExitCode::kWriterRefused,
                              Say(Text::kImageCrcMismatch, context.language,
                                  {Hex32(session.Block().ImageCrc), Hex32(crc)}));
    }

    const auto slot = DefaultSlot(session.Block());
    JsonObject fields;
    fields.Add("file", file).Add("size", image.size).Add("crc", Hex32(crc));
    fields.Add("checksum", Hex16(image.checksum)).Add("security", security);
    // The slot appears in the JSON and in the text only for a gang writer that reports a default
    // slot; otherwise where stays empty.
    if (context.variant.gang && slot) fields.Add("slot", *slot);
    const std::string where =
        context.variant.gang && slot
            ? Say(Text::kDownloadedSlot, context.language, {std::to_string(*slot)})
            : "";
    return EndWithSuccess(
        context, kCommand, fields,
        SayCounted(Text::kDownloaded, context.language, image.size,
                   {image.fileName, std::to_string(image.size), Hex32(crc), where}));
}

ExitCode RunImageUpload(Context& context, const std::string& out) {
    constexpr const char* kCommand = "image upload";
    // The output path is checked before connecting, so an unusable file fails without any traffic
    // to the writer.
    if (auto fault = CheckOutputFile(out))
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              FileFaultText(*fault, context.language));
    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    if (auto exit = RequireDefaultSlot(context, kCommand, connection)) return *exit;
    Session& session = *connection.session;

    // The pointer is taken before the upload runs and read afterwards as the image data.
    const uint8_t* buffer = session.UploadBuffer();
    Outcome upload = session.Run(RequestOf(context.variant, RequestKind::kImageUpload),
                                 TransferProgress(context.reporter, kCommand));
    connection.Quit(upload);
    if (!upload.ok()) return EndWithOutcome(context, kCommand, upload);

    const SessionBlock& block = session.Block();
    // The library refuses lengths beyond its buffer; the clamp keeps the file inside it anyway.
    const uint32_t length = std::min<uint32_t>(block.ImageLength, QelUPLOAD_BUFFER_SIZE);
    // SRecordText is given the whole upload buffer but emits only length bytes from
    // ImageStartAddress. For example, a reported ImageLength above QelUPLOAD_BUFFER_SIZE is
    // written as exactly QelUPLOAD_BUFFER_SIZE bytes.
    const std::string text =
        SRecordText(std::span(buffer, QelUPLOAD_BUFFER_SIZE), block.ImageStartAddress, length);
    if (auto fault = WriteOperatorFile(out, text))
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              FileFaultText(*fault, context.language));
    JsonObject fields;
    fields.Add("file", out).Add("start", Hex32(block.ImageStartAddress));
    // The end address is reported as the block gives it, while length is the clamped value.
    fields.Add("end", Hex32(block.ImageEndAddress)).Add("length", length);
    return EndWithSuccess(
        context, kCommand, fields,
        SayCounted(Text::kUploaded, context.language, length, {std::to_string(length), out}));
}

}  // namespace qelcli
