// libFuzzer entry of one target, chosen at build time (QEL_FUZZ_TARGET is its name in
// targets.h). A fault the target reports is a crash, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "targets.h"

namespace {

const qelfuzz::Target& Chosen() {
    for (const qelfuzz::Target& target : qelfuzz::kTargets)
        if (std::strcmp(target.name, QEL_FUZZ_TARGET) == 0) return target;
    std::fprintf(stderr, "no fuzz target named %s\n", QEL_FUZZ_TARGET);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const qelfuzz::Target& target = Chosen();
    const std::string fault = target.run(qelfuzz::Input(data, size));
    if (!fault.empty()) {
        std::fprintf(stderr, "fuzz target %s: %s\n", target.name, fault.c_str());
        std::abort();
    }
    return 0;
}
