/*
 * Maps a failed request's step, request number and error code to a FailureRule by scanning one of
 * two ordered tables, gang or single, and taking the first row that matches. Each row keys on
 * either DstCmd or DstSts. It matches either a listed error or, with no list, any error except an
 * optional one. Because the first match wins, a specific row must come before a broader row for
 * the same step. For example, in the gang table, step 12's catch-all row follows its rows for
 * errors 34 and 35, 255 and 15.
 */
#include "failure_rules.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace qelshell {
namespace {

using Codes = std::initializer_list<uint32_t>;

enum class Key { kDstCmd, kDstSts };

struct Row {
    Key key;
    Codes steps;      // DstCmd or DstSts values
    Codes errors;     // empty: any error
    uint32_t except;  // with `errors` empty: every error but this one (0: none)
    FailureRule rule;
};

// Shell rules show one of the shell's fixed texts. Record rules take the record's own text, and
// their ShellText only fills the field.
constexpr FailureRule Shell(FailureEffect effect, ShellText text) {
    return {effect, FailureText::kShell, text};
}
constexpr FailureRule Record(FailureEffect effect) {
    return {effect, FailureText::kRecord, ShellText::UsbError};
}

constexpr auto kBroken = FailureEffect::kStorageBroken;
constexpr auto kMessage = FailureEffect::kMessage;

// The gang writer: the storage of settings may be repaired by deleting what cannot be read.
const Row kGangRows[] = {
    {Key::kDstCmd,
     {12},
     {34, 35},
     0,
     Shell(FailureEffect::kDeleteDefault, ShellText::NandDefaultRemoved)},
    {Key::kDstCmd, {12}, {255}, 0, Shell(kBroken, ShellText::NandHardwareBroke)},
    {Key::kDstCmd,
     {12},
     {15},
     0,
     {FailureEffect::kSocketFault, FailureText::kWriterError, ShellText::UsbError}},
    {Key::kDstCmd,
     {12},
     {},
     0,
     {FailureEffect::kCommandsOn, FailureText::kNone, ShellText::UsbError}},
    {Key::kDstCmd, {15}, {34, 35, 255}, 0, Shell(kBroken, ShellText::NandHardwareBroke)},
    {Key::kDstCmd,
     {18},
     {34, 35},
     0,
     Shell(FailureEffect::kDeleteAbnormal, ShellText::AbnormalSetErased)},
    {Key::kDstCmd,
     {6, 17, 21, 22, 23},
     {34, 35},
     0,
     Shell(FailureEffect::kDeleteDefault, ShellText::AbnormalSetErased)},
    {Key::kDstCmd, {6, 17, 21, 22, 23}, {24, 255}, 0, Shell(kBroken, ShellText::NandHardwareBroke)},
    {Key::kDstCmd, {14}, {24, 34, 35, 255}, 0, Shell(kBroken, ShellText::NandHardwareBroke)},
    {Key::kDstCmd, {13, 16}, {4, 24}, 0, Shell(kBroken, ShellText::NandWriteBroke)},
    {Key::kDstCmd, {21, 22}, {}, 0, Record(kMessage)},
};

// The single writer: no repair by deletion; what cannot be read is only reported.
const Row kSingleRows[] = {
    {Key::kDstCmd, {12}, {4, 13, 255}, 0, Shell(kBroken, ShellText::NandHardwareBroke)},
    {Key::kDstCmd, {12}, {8, 34, 35}, 0, Shell(kMessage, ShellText::ReadError)},
    {Key::kDstCmd, {12}, {15}, 0, Record(kMessage)},
    {Key::kDstCmd, {15}, {4, 13, 255}, 0, Shell(kBroken, ShellText::NandHardwareBroke)},
    {Key::kDstCmd, {18}, {34, 35}, 0, Shell(kMessage, ShellText::ReadError)},
    {Key::kDstCmd, {6}, {13, 24, 255}, 0, Shell(kBroken, ShellText::NandHardwareBroke)},
    {Key::kDstCmd, {6}, {34, 35}, 0, Shell(kMessage, ShellText::ReadError)},
    {Key::kDstCmd, {14}, {5, 13, 24, 34, 35, 255}, 0, Shell(kBroken, ShellText::NandHardwareBroke)},
    {Key::kDstCmd,
     {13},
     {4, 5, 13, 18, 24, 34, 35, 255},
     0,
     Shell(kBroken, ShellText::NandWriteBroke)},
    {Key::kDstCmd, {16}, {}, 1, Shell(FailureEffect::kClearDefault, ShellText::WriteError)},
    {Key::kDstCmd, {21}, {}, 1, Shell(FailureEffect::kClearImage, ShellText::WriteError)},
    {Key::kDstSts, {1, 2, 3, 4, 5, 7, 8, 10, 26, 32}, {}, 0, Record(kMessage)},
    {Key::kDstCmd, {17, 22}, {}, 0, Shell(FailureEffect::kClearDefault, ShellText::ReadError)},
    {Key::kDstCmd,
     {23},
     {},
     0,
     Shell(FailureEffect::kClearDefaultAndImageView, ShellText::ReadError)},
};

// This is a linear membership test. An empty list never contains a value.
bool In(Codes codes, uint32_t value) {
    return std::find(codes.begin(), codes.end(), value) != codes.end();
}

// The row's key chooses which of the two numbers is checked against its steps.
bool Matches(const Row& row, uint32_t dstCmd, uint32_t dstSts, uint32_t err) {
    if (!In(row.steps, row.key == Key::kDstCmd ? dstCmd : dstSts)) return false;
    if (row.errors.size() != 0) return In(row.errors, err);
    // With no error list, except 0 matches every error. For example, the single writer's row for
    // DstCmd 16 with except 1 matches err 7 and err 0, but not err 1.
    return row.except == 0 || err != row.except;
}

template <size_t N>
std::optional<FailureRule> FirstMatch(const Row (&rows)[N], uint32_t dstCmd, uint32_t dstSts,
                                      uint32_t err) {
    // Rows are tried in table order. In the gang table, DstCmd 12 with err 34 reaches the
    // delete-default row, while err 99 passes the three specific rows and reaches the catch-all
    // that turns commands back on.
    for (const Row& row : rows) {
        if (Matches(row, dstCmd, dstSts, err)) return row.rule;
    }
    return std::nullopt;
}

}  // namespace

std::optional<FailureRule> FailureRuleFor(bool gang, uint32_t dstCmd, uint32_t dstSts,
                                          uint32_t err) {
    // The gang flag alone picks the table. Only the single table has DstSts-keyed rows. For
    // example, single DstCmd 21 with err 1 skips the WriteError row through its exception and can
    // still match by DstSts.
    return gang ? FirstMatch(kGangRows, dstCmd, dstSts, err)
                : FirstMatch(kSingleRows, dstCmd, dstSts, err);
}

}  // namespace qelshell
