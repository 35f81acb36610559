#include "writer_choice.h"

#include <devctl/qel.h>

#include <cstring>

namespace qelshell {
namespace {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

constexpr int kListAttempts = 4;

}  // namespace

std::vector<AttachedWriter> DrivenWriters() {
    // Writers may come and go between the two calls: ask again until the list fits.
    std::vector<QelWriterInfo> infos;
    uint32_t count = QelListWriters(nullptr, 0);
    for (int attempt = 0; attempt < kListAttempts; ++attempt) {
        infos.assign(count, QelWriterInfo{});
        const uint32_t now = QelListWriters(infos.data(), count);
        if (now <= count) {
            infos.resize(now);
            break;
        }
        count = now;
    }
    std::vector<AttachedWriter> writers;
    for (const QelWriterInfo& info : infos) {
        if (info.Driven == 0) continue;
        writers.push_back(
            {FieldText(info.Name), FieldText(info.Serial), FieldText(info.Description)});
    }
    return writers;
}

std::optional<WriterPick> PickWriter(const std::vector<AttachedWriter>& writers,
                                     const std::string& named, const AskWriter& ask) {
    if (!named.empty()) {
        for (const AttachedWriter& writer : writers) {
            if (writer.name == named || (!writer.serial.empty() && writer.serial == named))
                return WriterPick{named, writer.serial.empty() ? named : writer.serial};
        }
        // Not attached now: the open reports it.
        return WriterPick{named, named};
    }
    if (writers.size() <= 1) return WriterPick{};
    const std::optional<size_t> chosen = ask(writers);
    if (!chosen || *chosen >= writers.size()) return std::nullopt;
    const AttachedWriter& writer = writers[*chosen];
    return WriterPick{writer.name, writer.serial.empty() ? writer.name : writer.serial};
}

}  // namespace qelshell
