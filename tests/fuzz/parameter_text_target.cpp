// Fuzz target: the text checksum of a parameter file, through the export on a file and through
// the checker fed in small pieces. Both must reach the same verdict: the export reads in large
// chunks, so a line that straddles two chunks must sum as if it had come in one.
#include <algorithm>

#include "devctl/qel.h"
#include "files/prm_text_checksum.h"
#include "memory_file.h"
#include "targets.h"

namespace qelfuzz {

std::string ParameterText(Input input) {
    MemoryFile file(input);
    if (!file.ok()) return {};
    const int exported = QelChecksumPRM(file.path(), 0);

    qel::files::PrmTextChecksum pieces;
    const size_t step = input.size() % 7 + 1;
    for (size_t at = 0; at < input.size() && !pieces.Done(); at += step)
        pieces.Feed(input.subspan(at, std::min(step, input.size() - at)));
    const qel::files::PrmTextCheck check = pieces.Finish();

    if ((check.Matches() ? 1 : 0) != exported) return "the export and the checker disagree";
    if (check.Matches() && !check.readable) return "an unreadable text matched";
    return {};
}

}  // namespace qelfuzz
