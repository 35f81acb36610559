#include "make-samples/parameter_text.h"

#include <boost/crc.hpp>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace samples {
namespace {

using TextCrc = boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false>;

class TextLines {
  public:
    void comment(const std::string& text) { line("; " + text); }
    void blank() { line(""); }
    void section(const std::string& name) { line("[" + name + "]"); }
    void key(const std::string& name, const std::string& value) { line(name + "=" + value); }
    void key(const std::string& name, int64_t value) { key(name, std::to_string(value)); }
    // A reader takes at most 255 bytes a line, CR LF included.
    void line(const std::string& text) {
        if (text.size() + 2 > 255) throw std::length_error("text line too long: " + text);
        text_ += text + "\r\n";
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

template <typename Range>
std::string HexList(const Range& values, int digits) {
    std::string out;
    for (auto v : values) {
        if (!out.empty()) out += ' ';
        out += Hex(uint32_t(v), digits);
    }
    return out;
}

void WriteFile(const SampleSpec& s, TextLines& t) {
    t.section("FILE");
    t.key("Version", 6);
    t.key("Number", s.fileNumber);
    t.key("Name", s.fileName);
}

void WriteFamily(const SampleSpec& s, TextLines& t) {
    t.section("FAMILY");
    t.key("Family", s.family);
    t.key("SubKind", s.subKind);
    t.key("ReadProtection", s.readProtection);
    t.key("MultiplierCodes", HexList(s.multiplierCodes, 2));
    t.key("MaxOperatingClock", s.maxOperatingClockHz);
    t.key("MaxOscillator", s.maxOscillatorHz);
    t.key("MinOscillator", s.minOscillatorHz);
    t.key("DefaultCommandOptions", Hex(s.defaultCommandOptions, 2));
    t.key("DefaultSecurity", Hex(s.defaultSecurity, 2));
    t.key("SettingByte", Hex(s.settingByte, 2));
    t.key("MaxSerialClock", s.maxSerialClockHz);
    t.key("MinSerialClock", s.minSerialClockHz);
    t.key("MaxBaud", s.maxBaud);
    t.key("MinBaud", s.minBaud);
    t.key("DefaultOscillator", s.defaultOscillatorHz);
    t.key("DefaultSerialClock", s.defaultSerialClockHz);
    t.key("DefaultBaud", s.defaultBaud);
    t.key("InterfaceIndex", s.interfaceIndex);
}

void WriteInterfaces(const SampleSpec& s, TextLines& t) {
    for (size_t i = 0; i < s.interfaces.size(); ++i) {
        const InterfaceSpec& r = s.interfaces[i];
        t.blank();
        t.section("INTERFACE" + std::to_string(i));
        t.key("Code", Hex(r.code, 2));
        t.key("Kind", r.kind);
        t.key("Flags", Hex(r.flags, 2));
        t.key("FixedOscillator", r.fixedOscillatorHz);
        t.key("Name", r.name);
    }
}

void WriteDevices(const SampleSpec& s, TextLines& t) {
    for (const DeviceSpec& d : s.devices) {
        t.blank();
        t.section("DEVICE" + std::to_string(d.recordIndex));
        t.key("Name", d.name);
        t.key("Signature", HexList(d.signature, 2));
        t.key("AddressLimit", Hex(d.addressLimit, 8));
        t.key("FirstBlock", FirstBlockIndex(s, d));
        t.key("BlockCount", d.blockCount);
        t.key("BlockSize", Hex(d.blockSize, 8));
        t.key("ParameterSet", d.parameterSet);
        t.key("Carried", HexList(d.carried, 8));
    }
}

void WriteParameterSets(const SampleSpec& s, TextLines& t) {
    constexpr size_t kPerLine = 10;
    for (size_t n = 0; n < s.parameterSets.size(); ++n) {
        t.blank();
        t.section("SET" + std::to_string(n + 1));
        for (size_t first = 0; first < 100; first += kPerLine) {
            std::vector<uint32_t> values;
            for (size_t e = first; e < first + kPerLine; ++e) {
                values.push_back(ParameterValue(s.parameterSets[n], e));
            }
            char key[8];
            std::snprintf(key, sizeof key, "E%02zu", first);
            t.key(key, HexList(values, 8));
        }
    }
}

void WriteDataBlocks(const SampleSpec& s, TextLines& t) {
    constexpr size_t kPerLine = 24;
    for (const DataBlockSpec& block : s.dataBlocks) {
        t.blank();
        t.section("DATA " + Hex(block.offset, 4));
        t.key("Size", block.size);
        for (size_t first = 0; first < block.size; first += kPerLine) {
            std::vector<uint8_t> bytes;
            for (size_t i = first; i < first + kPerLine && i < block.size; ++i) {
                bytes.push_back(DataBlockByte(block, i));
            }
            t.key("D" + Hex(uint32_t(first), 3), HexList(bytes, 2));
        }
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string WriteParameterText(const SampleSpec& s) {
    TextLines t;
    t.comment("Parameter file " + std::to_string(s.fileNumber) + ": " + s.fileName);
    t.comment("Text form of " + s.fileStem +
              ".prs, written by make-samples; regenerate, do not edit.");
    t.blank();
    WriteFile(s, t);
    t.blank();
    WriteFamily(s, t);
    WriteInterfaces(s, t);
    WriteDevices(s, t);
    WriteParameterSets(s, t);
    WriteDataBlocks(s, t);
    t.blank();
    t.section("CHECKSUM");
    const uint32_t sum = TextChecksum(t.text());
    t.key("SUM", Hex(sum, 8));
    return t.text();
}

uint32_t TextChecksum(std::string_view text) {
    TextCrc crc;
    size_t start = 0;
    for (;;) {
        const size_t crlf = text.find("\r\n", start);
        if (crlf == std::string_view::npos) break;  // an unterminated last line does not count
        std::string_view line = text.substr(start, crlf - start);
        start = crlf + 2;
        if (line.empty() || line[0] == ';') continue;
        size_t i = 0;
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) continue;
        const std::string_view rest = line.substr(i);
        for (char c : rest) {
            if (c == ';' || c == '\r' || c == '\n') break;
            if (c != '=' && c != ' ' && c != '\t') crc.process_byte(static_cast<unsigned char>(c));
        }
        if (rest.substr(0, rest.find_first_of(" \t]")) == "[CHECKSUM") break;
    }
    crc.process_bytes("SUM", 3);
    return crc.checksum();
}

}  // namespace samples
