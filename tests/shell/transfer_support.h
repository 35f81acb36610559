// What the transfer command tests share: the program-file chooser and the socket choice
// answered by script (the file dialogs are file_support.h's), image and firmware files written
// in Intel HEX, and an S-record file read back on its own.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "shell_support.h"
#include "transfer_host.h"

namespace qelshell::testing {

// Answers each chooser with the next scripted answer (nullopt: cancel) and counts the calls.
class ScriptedTransfers final : public TransferHost {
  public:
    std::optional<ProgramFileChoice> ChooseProgramFile(
        const std::vector<FileFilter>& filters) override {
        programFilters.push_back(filters);
        return Next(programs);
    }
    std::optional<SocketFlags> ChooseSockets(const SocketFlags& offer) override {
        offered.push_back(offer);
        return Next(sockets);
    }
    void After(int, std::function<void()> then) override {
        QTimer::singleShot(10, std::move(then));
    }
    std::vector<std::string> DataFolders() override { return folders; }

    std::deque<std::optional<ProgramFileChoice>> programs;  // answered in turn, then cancel
    std::deque<std::optional<SocketFlags>> sockets;
    std::vector<std::string> folders;
    std::vector<SocketFlags> offered;
    std::vector<std::vector<FileFilter>> programFilters;

  private:
    template <typename T>
    static std::optional<T> Next(std::deque<std::optional<T>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A simulated writer "t" that holds a parameter file only: no setting, no default, no image.
class BareWriter : public SimulatedWriter {
  public:
    explicit BareWriter(bool gang)
        : SimulatedWriter(gang, {"--prm", QStringLiteral(QEL_SOURCE_DIR) + "/samples/family1.prs"},
                          {"--writer-version", gang ? "1.02" : "2.04"}) {}
};

// `bytes` from address `start`, as Intel HEX with 16-byte data records.
inline void WriteIntelHex(const std::string& path, uint32_t start,
                          const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    auto record = [&out](uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
        char text[16];
        uint8_t sum = uint8_t(data.size()) + uint8_t(address >> 8) + uint8_t(address) + type;
        std::snprintf(text, sizeof text, ":%02X%04X%02X", unsigned(data.size()), address, type);
        out << text;
        for (uint8_t byte : data) {
            std::snprintf(text, sizeof text, "%02X", byte);
            out << text;
            sum += byte;
        }
        std::snprintf(text, sizeof text, "%02X\r\n", uint8_t(-sum));
        out << text;
    };
    uint32_t upper = 0xFFFFFFFF;
    for (size_t offset = 0; offset < bytes.size(); offset += 16) {
        const uint32_t address = start + uint32_t(offset);
        if (address >> 16 != upper) {
            upper = address >> 16;
            record(4, 0, {uint8_t(upper >> 8), uint8_t(upper)});
        }
        const size_t n = std::min<size_t>(16, bytes.size() - offset);
        record(
            0, uint16_t(address),
            std::vector<uint8_t>(bytes.begin() + long(offset), bytes.begin() + long(offset + n)));
    }
    record(1, 0, {});
}

// The bytes of an S-record file from address 0 (gaps 0xFF), read without the program's code;
// nullopt when a line is malformed or its checksum is wrong.
inline std::optional<std::vector<uint8_t>> ReadSRecords(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.back() != '\r') return std::nullopt;  // CR LF line ends
        line.pop_back();
        if (line.size() < 4 || line[0] != 'S') return std::nullopt;
        std::vector<uint8_t> raw;
        for (size_t i = 2; i + 1 < line.size(); i += 2)
            raw.push_back(uint8_t(std::stoul(line.substr(i, 2), nullptr, 16)));
        if (raw.empty() || raw[0] + 1u != raw.size()) return std::nullopt;
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < raw.size(); ++i) sum += raw[i];
        if (uint8_t(~sum) != raw.back()) return std::nullopt;
        if (line[1] != '3') continue;
        const uint32_t address =
            uint32_t(raw[1]) << 24 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 8 | raw[4];
        const size_t data = raw.size() - 6;
        if (bytes.size() < address + data) bytes.resize(address + data, 0xFF);
        for (size_t i = 0; i < data; ++i) bytes[address + i] = raw[5 + i];
    }
    return bytes;
}

// srecord's own reader takes the file (no data is compared here, only the format).
inline bool SrecCatAccepts(const std::string& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
    if (tool.isEmpty()) return true;  // not installed: the own reader above still checks
    QProcess process;
    process.start(tool, {QString::fromStdString(path), "-o", "/dev/null", "-binary"});
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

// CRC-32/MPEG-2, bit by bit, for expectations computed apart from the program.
inline uint32_t BitwiseCrc32Mpeg2(const std::vector<uint8_t>& bytes, size_t count) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < count; ++i) {
        crc ^= uint32_t(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

}  // namespace qelshell::testing
