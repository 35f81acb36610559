// The values a front end shows about the session after an initialization or an image
// information upload: the set-up panel (default setting file, parameter file, device,
// communication, oscillator, operation range), the stored image, the writer's version. Read
// from the session block's setting and parameter images, both untrusted: a field that cannot
// be read gives an empty value, never a read beyond the image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devctl/qel.h"

namespace qel::commands {

struct SetupPanel {
    std::string settingNumber;  // "%d" of the default slot number
    // The rest is empty when the writer holds no default setting file.
    std::string settingFile;
    std::string parameterFile;
    std::string targetDevice;
    // nullopt for an interface kind that names neither: the shown values stay as they were.
    std::optional<std::string> method;  // "UART", "SIO" or "SIO+H/S"
    std::optional<std::string> speed;   // "115,200 bps", "1,000,000 Hz"
    std::string oscillator;             // "8,000,000 * 1.0", "Internal", "... On Target"
    std::string operationMode;          // "Chip" or "Block 00000 - 3FFFF"
};

SetupPanel SetupPanelOf(const SessionBlock& session);

// Decimal digits with a comma between thousands ("1,234,567").
std::string WithThousandsCommas(uint64_t value);

// The stored image as the HEX File group shows it.
struct StoredImageView {
    std::string name;
    std::string crc;        // "%08X"; empty when the writer holds no image CRC
    std::string timestamp;  // English "DD/MM/YYYY hh:mm:ss", Japanese "YYYY/MM/DD hh:mm:ss";
                            // empty unless the writer gave 14 digits
};
StoredImageView StoredImageViewOf(const SessionBlock& session, bool japanese);

// The gang writer's version as the About box shows it: "V1.02(Build0012)".
std::string WriterVersionLabel(const SessionBlock& session);

}  // namespace qel::commands
