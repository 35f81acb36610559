// checksum: the stored image's 16-bit checksum as the writer computes it, and the two CRC sums
// (first 1 MiB and 2 MiB, CRC-32/MPEG-2) of the image uploaded for the purpose.

#include "commands.h"
#include "commands/checksum_display.h"
#include "commands/checksums.h"
#include "commands/hex_text.h"
#include "commands/session_facts.h"
#include "connection.h"
#include "layer.h"
#include "requests.h"
#include "ui_texts.h"

namespace qelcli {

// Connects, and on a gang writer stops with kWriterRefused before any request when no default slot
// is set, quitting the link with an empty Outcome. It then reads the stored checksum, uploads the
// image and works out the CRC sums from the uploaded bytes.
ExitCode RunChecksum(Context& context) {
    constexpr const char* kCommand = "checksum";
    auto connected = Connect(context, kCommand);
    if (auto* exit = std::get_if<ExitCode>(&connected)) return *exit;
    Connection& connection = std::get<Connection>(connected);
    Session& session = *connection.session;
    if (context.variant.gang && !DefaultSlot(session.Block())) {
        connection.Quit(Outcome{});
        return EndWithFailure(context, kCommand, ExitCode::kWriterRefused,
                              Say(Text::kNoDefaultSetting, context.language));
    }

    Outcome sum = session.Run(RequestOf(context.variant, RequestKind::kStoredChecksum));
    if (!sum.ok()) {
        connection.Quit(sum);
        return EndWithOutcome(context, kCommand, sum);
    }
    // The checksum text comes from the session block, which the stored-checksum request has just
    // filled.
    const std::string deviceChecksum = StoredChecksumText(session.Block());

    // The CRC sums are later read from this buffer, after the upload request has run.
    const uint8_t* buffer = session.UploadBuffer();
    Outcome upload = session.Run(RequestOf(context.variant, RequestKind::kImageUpload),
                                 TransferProgress(context.reporter, kCommand));
    // The link is quit whatever the upload's result, before that result is judged.
    connection.Quit(upload);
    if (!upload.ok()) return EndWithOutcome(context, kCommand, upload);

    // Clamped so the span never runs past the upload buffer: an ImageLength larger than
    // QelUPLOAD_BUFFER_SIZE gives a span of QelUPLOAD_BUFFER_SIZE bytes.
    const uint32_t length = std::min<uint32_t>(session.Block().ImageLength, QelUPLOAD_BUFFER_SIZE);
    const CrcSums sums = ChecksumDisplaySums(std::span(buffer, length));
    const std::string over = "--Over--";
    JsonObject fields;
    fields.Add("checksum", deviceChecksum).Add("length", length);
    // A missing sum becomes JSON null, so both keys are always present.
    if (sums.first1M)
        fields.Add("crc_1m", Hex32(*sums.first1M));
    else
        fields.AddNull("crc_1m");
    if (sums.first2M)
        fields.Add("crc_2m", Hex32(*sums.first2M));
    else
        fields.AddNull("crc_2m");
    std::string summary = "Device Checksum      : " + deviceChecksum;
    // The CRC lines are shown only when the 2M sum exists; a missing 1M sum then reads "--Over--".
    if (sums.first2M) {
        summary += "\nCRC sum(32bit:1M)    : " + (sums.first1M ? Hex32(*sums.first1M) : over);
        summary += "\nCRC sum(32bit:2M)    : " + Hex32(*sums.first2M);
    }
    return EndWithSuccess(context, kCommand, fields, summary);
}

}  // namespace qelcli
