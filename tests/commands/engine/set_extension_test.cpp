// A setting file chosen under any name is opened as its .set file.
#include <gtest/gtest.h>

#include "file_commands.h"

namespace qelshell {
namespace {

TEST(WithSetExtension, ForcesTheExtensionOfTheFileNameOnly) {
    const struct {
        const char* chosen;
        const char* opened;
    } cases[] = {
        {"/work/x", "/work/x.set"},
        {"/work/x.txt", "/work/x.set"},
        {"/work/x.set", "/work/x.set"},
        {"/work/a.b.c", "/work/a.b.set"},
        {"/work/x.", "/work/x.set"},
        {"/work/v1.2/x", "/work/v1.2/x.set"},  // a dot in a folder is not the file's
        {"x", "x.set"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithSetExtension(c.chosen), c.opened) << c.chosen;
}

}  // namespace
}  // namespace qelshell
