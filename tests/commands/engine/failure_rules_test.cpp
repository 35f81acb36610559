// What a failed request's final record leads to in the operator's programs, for both writers:
// which storage faults end the session, which repair the writer by deleting settings, which
// only report, and which clear what the window knows.
#include "failure_rules.h"

#include <gtest/gtest.h>

#include <optional>

namespace qelshell {
namespace {

using E = FailureEffect;
using S = FailureText;
using T = ShellText;

// gang picks the gang writer or the single writer. dstCmd, dstSts and err come from the failed
// request's final record. An empty expected means that record leads to no rule at all.
struct Case {
    const char* name;
    bool gang;
    uint32_t dstCmd, dstSts, err;
    std::optional<FailureRule> expected;
};

// Builds a rule whose text comes from the shell's own table (kShell), not from the writer or the
// record.
constexpr FailureRule Shell(E effect, T text) {
    return {effect, S::kShell, text};
}

// The same err gives different rules by writer and command. Gang dstCmd 15 with 34 breaks storage,
// while single gives none. Gang dstCmd 18 with 34 deletes the bad setting, while 255 gives none.
// Gang download with 34 deletes the default rather than only showing the record's message. Single
// setting send with 1 gives none, while 3 clears the default.
const Case kCases[] = {
    // The gang writer.
    {"gang start, unreadable default", true, 12, 12, 35,
     Shell(E::kDeleteDefault, T::NandDefaultRemoved)},
    {"gang start, storage broken", true, 12, 12, 255,
     Shell(E::kStorageBroken, T::NandHardwareBroke)},
    {"gang start, socket fault", true, 12, 12, 15,
     FailureRule{E::kSocketFault, S::kWriterError, T::UsbError}},
    {"gang start, other code", true, 12, 12, 7, FailureRule{E::kCommandsOn, S::kNone, T::UsbError}},
    {"gang parameter list unreadable", true, 15, 12, 34,
     Shell(E::kStorageBroken, T::NandHardwareBroke)},
    {"gang parameter list, other code", true, 15, 12, 4, std::nullopt},
    {"gang bad setting slot", true, 18, 12, 34, Shell(E::kDeleteAbnormal, T::AbnormalSetErased)},
    {"gang bad setting slot, storage broken", true, 18, 12, 255, std::nullopt},
    {"gang checksum, unreadable", true, 6, 6, 35, Shell(E::kDeleteDefault, T::AbnormalSetErased)},
    {"gang image info, broken", true, 23, 23, 24, Shell(E::kStorageBroken, T::NandHardwareBroke)},
    {"gang parameter upload, broken", true, 14, 12, 24,
     Shell(E::kStorageBroken, T::NandHardwareBroke)},
    {"gang parameter upload, refused", true, 14, 12, 5, std::nullopt},
    {"gang setting send, write broke", true, 16, 16, 4,
     Shell(E::kStorageBroken, T::NandWriteBroke)},
    {"gang parameter send, write broke", true, 13, 13, 24,
     Shell(E::kStorageBroken, T::NandWriteBroke)},
    {"gang download, refused", true, 21, 21, 4, FailureRule{E::kMessage, S::kRecord, T::UsbError}},
    {"gang download, unreadable wins", true, 21, 21, 34,
     Shell(E::kDeleteDefault, T::AbnormalSetErased)},
    {"gang device command, target fault", true, 8, 8, 40, std::nullopt},
    // The single writer: nothing is deleted, reading faults are only reported.
    {"single start, storage broken", false, 12, 12, 13,
     Shell(E::kStorageBroken, T::NandHardwareBroke)},
    {"single start, unreadable", false, 12, 12, 34, Shell(E::kMessage, T::ReadError)},
    {"single start, read code 8", false, 12, 12, 8, Shell(E::kMessage, T::ReadError)},
    {"single start, socket fault", false, 12, 12, 15,
     FailureRule{E::kMessage, S::kRecord, T::UsbError}},
    {"single start, other code", false, 12, 12, 7, std::nullopt},
    {"single parameter list, broken", false, 15, 12, 4,
     Shell(E::kStorageBroken, T::NandHardwareBroke)},
    {"single parameter list, unreadable", false, 15, 12, 34, std::nullopt},
    {"single bad setting slot", false, 18, 12, 35, Shell(E::kMessage, T::ReadError)},
    {"single checksum, broken", false, 6, 6, 24, Shell(E::kStorageBroken, T::NandHardwareBroke)},
    {"single checksum, unreadable", false, 6, 6, 34, Shell(E::kMessage, T::ReadError)},
    {"single parameter upload, refused", false, 14, 12, 5,
     Shell(E::kStorageBroken, T::NandHardwareBroke)},
    {"single parameter send, write broke", false, 13, 13, 18,
     Shell(E::kStorageBroken, T::NandWriteBroke)},
    {"single parameter send, other code", false, 13, 13, 3, std::nullopt},
    {"single setting send refused", false, 16, 16, 3, Shell(E::kClearDefault, T::WriteError)},
    {"single setting send, code 1 is no write fault", false, 16, 16, 1, std::nullopt},
    {"single download refused", false, 21, 21, 4, Shell(E::kClearImage, T::WriteError)},
    {"single device command", false, 3, 3, 40, FailureRule{E::kMessage, S::kRecord, T::UsbError}},
    {"single read", false, 32, 32, 40, FailureRule{E::kMessage, S::kRecord, T::UsbError}},
    {"single setting upload", false, 17, 17, 6, Shell(E::kClearDefault, T::ReadError)},
    {"single image upload", false, 22, 22, 6, Shell(E::kClearDefault, T::ReadError)},
    {"single image info", false, 23, 23, 6, Shell(E::kClearDefaultAndImageView, T::ReadError)},
    {"single log information", false, 19, 19, 6, std::nullopt},
};

TEST(FailureRules, EachFailedRecordLeadsToItsRule) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto rule = FailureRuleFor(c.gang, c.dstCmd, c.dstSts, c.err);
        // This ASSERT also guards the dereferences of c.expected below, which are only valid when
        // a rule is expected.
        ASSERT_EQ(rule.has_value(), c.expected.has_value());
        if (!rule) continue;
        EXPECT_EQ(rule->effect, c.expected->effect);
        EXPECT_EQ(rule->source, c.expected->source);
        // The text is compared only for shell-sourced rules. For kWriterError, kRecord and kNone,
        // the entry's text is not what the operator is shown.
        if (rule->source == S::kShell) {
            EXPECT_EQ(rule->text, c.expected->text);
        }
    }
}

// Every text a rule names exists in both languages: an empty message box would hide the fault.
TEST(FailureRules, EveryNamedTextIsWordedInBothLanguages) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto rule = FailureRuleFor(c.gang, c.dstCmd, c.dstSts, c.err);
        // Only shell-sourced texts are looked up in the shell's table. Rules taking their text
        // from the writer or the record are skipped.
        if (!rule || rule->source != S::kShell) continue;
        EXPECT_STRNE(TextOf(rule->text, Language::English), "");
        EXPECT_STRNE(TextOf(rule->text, Language::Japanese), "");
    }
}

}  // namespace
}  // namespace qelshell
