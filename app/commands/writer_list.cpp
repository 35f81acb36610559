#include "writer_list.h"

namespace qel::commands {
namespace {

constexpr int kListAttempts = 4;

}  // namespace

std::vector<QelWriterInfo> ListWriterInfos() {
    std::vector<QelWriterInfo> infos;
    uint32_t count = QelListWriters(nullptr, 0);
    for (int attempt = 0; attempt < kListAttempts; ++attempt) {
        infos.assign(count, QelWriterInfo{});
        const uint32_t now = QelListWriters(infos.data(), count);
        if (now <= count) {
            infos.resize(now);
            return infos;
        }
        count = now;
    }
    // Still growing after every attempt: the entries read last are whole, the rest is unknown.
    return infos;
}

}  // namespace qel::commands
