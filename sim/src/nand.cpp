/*
 * Keeps the writer's persistent state in memory maps mirrored under one state directory: parameter
 * files keyed by a four-byte number, setting images and stored images by slot, plus a default
 * slot, version numbers and a result log. Nand::Open loads every recognised file under that
 * directory through Load. Each Store, Delete or Set method first writes or removes the file and
 * only then changes its map, so a failed disk step leaves memory unchanged. An empty directory
 * path makes the object memory-only, because Write and Remove then return success without touching
 * disk. Versions and the log are stored as "key=value" text, and stored images as a small binary
 * header followed by the data.
 */
#include "sim/nand.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "file_io.h"
#include "sim/bytes.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Every stored image file begins with these bytes, and DecodeImage rejects any file that doesn't.
constexpr std::string_view kImageMagic = "QELIMG1";

// Gives eight uppercase hex digits, two per byte in order, so {0x0A,0x0B,0x0C,0x0D} becomes
// "0A0B0C0D"; nine characters leave room for the terminator.
std::string HexNumber(const PrmNumber& number) {
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", number[0], number[1], number[2],
                  number[3]);
    return text;
}

// Inverse of HexNumber, though from_chars in base 16 also takes lowercase digits. Each pair must
// be consumed fully, so "0A0B0CZZ" or a seven-character name gives nullopt.
std::optional<PrmNumber> ParseHexNumber(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    PrmNumber number{};
    for (size_t i = 0; i < 4; ++i) {
        auto [end, ec] =
            std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, number[i], 16);
        if (ec != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
    }
    return number;
}

// These are paths relative to the state directory: parameter files are named by HexNumber, and
// settings and images by slot, so slot 3 gives "set/slot3.set" and "image/slot3.img".
fs::path PrmPath(const PrmNumber& number) {
    return fs::path("prm") / (HexNumber(number) + ".prs");
}
fs::path SettingPath(int slot) {
    return fs::path("set") / ("slot" + std::to_string(slot) + ".set");
}
fs::path ImagePath(int slot) {
    return fs::path("image") / ("slot" + std::to_string(slot) + ".img");
}

// Reads decimal only, and the whole text must be consumed, so "12 ", "" and values beyond the
// uint32 range give nullopt.
std::optional<uint32_t> ParseNumber(std::string_view text) {
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Accepts "MAJOR.MINOR" with each part 0..255. "1.2.3" fails because the minor text "2.3" is not
// fully consumed.
std::optional<FirmwareVersion> ParseVersion(std::string_view text) {
    auto dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    auto major = ParseNumber(text.substr(0, dot));
    auto minor = ParseNumber(text.substr(dot + 1));
    if (!major || !minor || *major > 255 || *minor > 255) return std::nullopt;
    return FirmwareVersion{uint8_t(*major), uint8_t(*minor)};
}

// The uint8_t fields promote to int in std::to_string, so they print as numbers, not characters.
std::string VersionText(FirmwareVersion v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

// Lines of "key=value"; nullopt when a line has no '='.
std::optional<std::map<std::string, std::string>> ParseKeyValues(std::span<const uint8_t> bytes) {
    std::map<std::string, std::string> values;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines are skipped, but any other line without '=' rejects the whole text. A
        // repeated key keeps its last value, and anything after the first '=' stays in the value.
        if (line.empty()) continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) return std::nullopt;
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

Error Corrupt(const fs::path& path, const std::string& why) {
    return Error{ErrorCode::BadFormat, "state file " + path.string() + " " + why};
}

// Unknown keys are ignored, and missing ones leave the Versions defaults. A key that is present
// must be valid, or the whole file counts as corrupt.
Result<Versions> DecodeVersions(std::span<const uint8_t> bytes, const fs::path& path) {
    auto values = ParseKeyValues(bytes);
    if (!values) return Corrupt(path, "is not key=value text");
    Versions versions;
    for (const auto& [key, value] : *values) {
        if (key == "writer") {
            auto v = ParseVersion(value);
            if (!v) return Corrupt(path, "has a bad writer version");
            versions.writer = *v;
        } else if (key == "build") {
            auto n = ParseNumber(value);
            if (!n || *n > 0xFFFF) return Corrupt(path, "has a bad build number");
            versions.build = uint16_t(*n);
        } else if (key.starts_with("socket")) {
            auto socket = ParseNumber(std::string_view(key).substr(6));
            auto v = ParseVersion(value);
            if (!socket || *socket < 1 || *socket > 8 || !v) {
                return Corrupt(path, "has a bad line " + key);
            }
            versions.sockets[*socket - 1] = *v;
        }
    }
    return versions;
}

// Writes writer, build and one "socketN" line per array entry, numbered from 1, which is the form
// DecodeVersions reads back.
std::string EncodeVersions(const Versions& versions) {
    std::string text = "writer=" + VersionText(versions.writer) + "\n";
    text += "build=" + std::to_string(versions.build) + "\n";
    for (size_t i = 0; i < versions.sockets.size(); ++i) {
        text += "socket" + std::to_string(i + 1) + "=" + VersionText(versions.sockets[i]) + "\n";
    }
    return text;
}

Result<LogCounters> DecodeLog(std::span<const uint8_t> bytes, const fs::path& path) {
    auto values = ParseKeyValues(bytes);
    if (!values) return Corrupt(path, "is not key=value text");
    LogCounters log;
    // Both counts are required: operator[] yields an empty string for a missing key, and
    // ParseNumber rejects an empty string.
    auto ok = ParseNumber((*values)["ok"]);
    auto ng = ParseNumber((*values)["ng"]);
    if (!ok || !ng) return Corrupt(path, "lacks its ok or ng count");
    log.ok = *ok;
    log.ng = *ng;
    // A missing history key gives an empty stream and so an empty history; "3,,5" fails on its
    // empty item.
    std::istringstream history((*values)["history"]);
    std::string item;
    while (std::getline(history, item, ',')) {
        auto code = ParseNumber(item);
        if (!code || *code > 0xFFFF) return Corrupt(path, "has a bad history entry");
        // Every entry is validated, but entries beyond kLogHistorySize are dropped instead of
        // stored.
        if (log.history.size() < kLogHistorySize) log.history.push_back(uint16_t(*code));
    }
    return log;
}

// Produces "ok=N\nng=N\nhistory=a,b,c\n". An empty history still writes the key with no value,
// which DecodeLog reads as no entries.
std::string EncodeLog(const LogCounters& log) {
    std::string text =
        "ok=" + std::to_string(log.ok) + "\nng=" + std::to_string(log.ng) + "\nhistory=";
    for (size_t i = 0; i < log.history.size(); ++i) {
        text += (i ? "," : "") + std::to_string(log.history[i]);
    }
    return text + "\n";
}

// Stored image file: magic, name length (1 byte), name, 31-byte image information, data.
std::vector<uint8_t> EncodeImage(const StoredImage& image) {
    ByteWriter out;
    out.text(kImageMagic, kImageMagic.size());
    // The name's length is kept in one byte, so a longer name is cut to its first 255 bytes.
    size_t nameLength = std::min<size_t>(image.name.size(), 255);
    out.u8(uint8_t(nameLength)).text(image.name, nameLength);
    // The data has no length prefix and simply runs to the end of the file, which is where
    // DecodeImage's in.rest() finds it.
    out.bytes(image.info.Encode()).bytes(image.data);
    return out.take();
}

Result<StoredImage> DecodeImage(std::span<const uint8_t> bytes, const fs::path& path) {
    ByteReader in(bytes);
    auto magic = in.take(kImageMagic.size());
    if (!magic || std::string_view(reinterpret_cast<const char*>(magic->data()), magic->size()) !=
                      kImageMagic) {
        return Corrupt(path, "is not a stored image");
    }
    // When the length byte itself is missing, name stays nullopt and the file is reported as cut
    // short.
    auto nameLength = in.u8();
    auto name = nameLength ? in.take(*nameLength) : std::nullopt;
    auto info = in.take(kImageInfoSize);
    if (!name || !info) return Corrupt(path, "is cut short");
    StoredImage image;
    image.name.assign(name->begin(), name->end());
    image.info = *ImageInfo::Decode(*info);
    // Everything after the header is image data, which may be empty.
    auto data = in.rest();
    image.data.assign(data.begin(), data.end());
    return image;
}

// Maps "slot<N><ext>" to N when N passes ValidSlot. "slot3.img" with ".img" gives 3, "slot03.img"
// also gives 3, and "slotx.img" gives nullopt.
std::optional<int> SlotOfFile(const fs::path& file, std::string_view extension) {
    std::string stem = file.stem().string();
    if (file.extension() != extension || !stem.starts_with("slot")) return std::nullopt;
    auto slot = ParseNumber(std::string_view(stem).substr(4));
    if (!slot || !ValidSlot(int(*slot))) return std::nullopt;
    return int(*slot);
}

}  // namespace

// Slots are 1-based, from 1 to kSettingSlots, so 0 and negative numbers are invalid.
bool ValidSlot(int slot) {
    return slot >= 1 && slot <= kSettingSlots;
}

// The layout is the option byte, then start, end, length and crc as big-endian 32-bit words, then
// the raw timestamp characters: 17 bytes plus the timestamp.
std::vector<uint8_t> ImageInfo::Encode() const {
    ByteWriter out;
    out.u8(option).be32(start).be32(end).be32(length).be32(crc);
    out.bytes(std::span(reinterpret_cast<const uint8_t*>(timestamp.data()), timestamp.size()));
    return out.take();
}

// Reads the layout Encode writes. A span too short for any field gives nullopt, and bytes after
// the timestamp are ignored.
std::optional<ImageInfo> ImageInfo::Decode(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    ImageInfo info;
    auto option = in.u8();
    auto start = in.be32();
    auto end = in.be32();
    auto length = in.be32();
    auto crc = in.be32();
    auto stamp = in.take(info.timestamp.size());
    if (!option || !start || !end || !length || !crc || !stamp) return std::nullopt;
    info.option = *option;
    info.start = *start;
    info.end = *end;
    info.length = *length;
    info.crc = *crc;
    std::copy(stamp->begin(), stamp->end(), info.timestamp.begin());
    return info;
}

// An empty dir yields a memory-only Nand, with nothing created or loaded. Otherwise the directory
// is created if needed and then loaded, and the first load error fails the whole open.
Result<Nand> Nand::Open(const fs::path& dir) {
    Nand nand;
    nand.dir_ = dir;
    if (dir.empty()) return nand;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        return Error{ErrorCode::WriteFailed,
                     "cannot create state directory " + dir.string() + ": " + ec.message()};
    }
    if (auto error = nand.Load()) return *error;
    return nand;
}

// Reads the directories and files the Store methods write, in this order. An absent directory or
// file is skipped, and so is any file whose name doesn't match the expected pattern. A recognised
// file that can't be read or parsed stops loading and returns its error.
Status Nand::Load() {
    std::error_code ec;
    if (fs::is_directory(dir_ / "prm")) {
        for (const auto& entry : fs::directory_iterator(dir_ / "prm", ec)) {
            auto number = ParseHexNumber(entry.path().stem().string());
            // Parameter files are accepted at whatever size ReadWholeFile returns; only settings
            // must be exactly kFileImageSize.
            if (!number || entry.path().extension() != ".prs") continue;
            auto bytes = ReadWholeFile(entry.path(), kFileImageSize);
            if (!bytes) return bytes.error();
            prms_[*number] = std::move(bytes.value());
        }
    }
    if (fs::is_directory(dir_ / "set")) {
        for (const auto& entry : fs::directory_iterator(dir_ / "set", ec)) {
            auto slot = SlotOfFile(entry.path(), ".set");
            if (!slot) continue;
            auto bytes = ReadWholeFile(entry.path(), kFileImageSize);
            if (!bytes) return bytes.error();
            if (bytes.value().size() != kFileImageSize) {
                return Corrupt(entry.path(), "is not a 16384-byte setting image");
            }
            settings_[*slot] = std::move(bytes.value());
        }
    }
    if (fs::is_directory(dir_ / "image")) {
        for (const auto& entry : fs::directory_iterator(dir_ / "image", ec)) {
            auto slot = SlotOfFile(entry.path(), ".img");
            if (!slot) continue;
            // The extra 512 bytes allow for the header that precedes up to kMaxImageSize bytes of
            // data.
            auto bytes = ReadWholeFile(entry.path(), kMaxImageSize + 512);
            if (!bytes) return bytes.error();
            auto image = DecodeImage(bytes.value(), entry.path());
            if (!image) return image.error();
            images_[*slot] = std::move(image.value());
        }
    }
    if (fs::exists(dir_ / "default")) {
        auto bytes = ReadWholeFile(dir_ / "default", 64);
        if (!bytes) return bytes.error();
        std::string text(bytes.value().begin(), bytes.value().end());
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        auto slot = ParseNumber(text);
        if (!slot || !ValidSlot(int(*slot))) return Corrupt(dir_ / "default", "has no slot 1..8");
        defaultSlot_ = int(*slot);
    }
    if (fs::exists(dir_ / "versions")) {
        auto bytes = ReadWholeFile(dir_ / "versions", 4096);
        if (!bytes) return bytes.error();
        auto versions = DecodeVersions(bytes.value(), dir_ / "versions");
        if (!versions) return versions.error();
        versions_ = versions.value();
    }
    if (fs::exists(dir_ / "log")) {
        auto bytes = ReadWholeFile(dir_ / "log", 4096);
        if (!bytes) return bytes.error();
        auto log = DecodeLog(bytes.value(), dir_ / "log");
        if (!log) return log.error();
        log_ = log.value();
    }
    return std::nullopt;
}

Status Nand::Write(const fs::path& relative, std::span<const uint8_t> bytes) {
    // In memory-only mode this reports success, so the Store methods still update their maps.
    if (dir_.empty()) return std::nullopt;
    return WriteFileAtomically(dir_ / relative, bytes);
}

Status Nand::Remove(const fs::path& relative) {
    if (dir_.empty()) return std::nullopt;
    std::error_code ec;
    // Removing a file that doesn't exist sets no error code, so deleting an empty slot succeeds.
    fs::remove(dir_ / relative, ec);
    if (ec) {
        return Error{ErrorCode::WriteFailed,
                     "cannot remove " + (dir_ / relative).string() + ": " + ec.message()};
    }
    return std::nullopt;
}

// Returns null when absent. The pointer refers to the map's own entry, so a later store under the
// same number changes what it points to.
const std::vector<uint8_t>* Nand::ParameterFile(const PrmNumber& number) const {
    auto it = prms_.find(number);
    return it == prms_.end() ? nullptr : &it->second;
}

Status Nand::StoreParameterFile(const PrmNumber& number, std::vector<uint8_t> image) {
    // The file is written before the map changes, so memory only holds what reached disk. Unlike
    // StoreSetting, this checks no size.
    if (auto error = Write(PrmPath(number), image)) return error;
    prms_[number] = std::move(image);
    return std::nullopt;
}

const std::vector<uint8_t>* Nand::Setting(int slot) const {
    auto it = settings_.find(slot);
    return it == settings_.end() ? nullptr : &it->second;
}

Status Nand::StoreSetting(int slot, std::vector<uint8_t> image) {
    if (!ValidSlot(slot))
        return Error{ErrorCode::BadSlot, "no setting slot " + std::to_string(slot)};
    if (image.size() != kFileImageSize) {
        return Error{ErrorCode::BadFormat,
                     "a setting image has 16384 bytes, not " + std::to_string(image.size())};
    }
    if (auto error = Write(SettingPath(slot), image)) return error;
    settings_[slot] = std::move(image);
    return std::nullopt;
}

Status Nand::DeleteSetting(int slot) {
    if (auto error = Remove(SettingPath(slot))) return error;
    settings_.erase(slot);
    return std::nullopt;
}

// A nullopt slot clears the default by removing the file, while a slot number writes "N\n".
Status Nand::SetDefaultSlot(std::optional<int> slot) {
    if (slot && !ValidSlot(*slot)) {
        return Error{ErrorCode::BadSlot, "no setting slot " + std::to_string(*slot)};
    }
    auto error = slot ? Write("default", Bytes(std::to_string(*slot) + "\n")) : Remove("default");
    if (error) return error;
    defaultSlot_ = slot;
    return std::nullopt;
}

const StoredImage* Nand::Image(int slot) const {
    auto it = images_.find(slot);
    return it == images_.end() ? nullptr : &it->second;
}

// Only the data size is checked here, since EncodeImage itself trims an overlong name.
Status Nand::StoreImage(int slot, StoredImage image) {
    if (!ValidSlot(slot)) return Error{ErrorCode::BadSlot, "no image slot " + std::to_string(slot)};
    if (image.data.size() > kMaxImageSize) {
        return Error{ErrorCode::TooLarge, "an image holds at most 8 MiB"};
    }
    if (auto error = Write(ImagePath(slot), EncodeImage(image))) return error;
    images_[slot] = std::move(image);
    return std::nullopt;
}

Status Nand::DeleteImage(int slot) {
    if (auto error = Remove(ImagePath(slot))) return error;
    images_.erase(slot);
    return std::nullopt;
}

Status Nand::StoreVersions(const Versions& versions) {
    if (auto error = Write("versions", Bytes(EncodeVersions(versions)))) return error;
    versions_ = versions;
    return std::nullopt;
}

Status Nand::StoreLog(const LogCounters& log) {
    if (auto error = Write("log", Bytes(EncodeLog(log)))) return error;
    log_ = log;
    return std::nullopt;
}

// Firmware is written to disk only: no map keeps it, and Load never reads the firmware directory
// back.
Status Nand::StoreFirmware(const std::string& kind, std::span<const uint8_t> image) {
    return Write(fs::path("firmware") / (kind + ".bin"), image);
}

}  // namespace sim
