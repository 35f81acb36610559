// A failed request: the link lost, the writer's storage repaired, or the failure's message with
// the sockets that failed, by the rules of failure_rules.h.
#include <result_texts.h>

#include "failure_rules.h"
#include "format_text.h"
#include "panel_format.h"
#include "session_codes.h"
#include "session_engine.h"
#include "shell_texts.h"

namespace qelshell {
namespace {

using qel::commands::Outcome;
using qel::commands::OutcomeKind;
using qel::commands::Record;
using qel::commands::RequestKind;
using namespace session_codes;

}  // namespace

void SessionEngine::Failure(const Record& record, const Outcome& outcome, bool duringReset) {
    if (outcome.kind == OutcomeKind::kLinkFailure) {
        LinkLost(duringReset ? Format("%s [Error Code : %02x]", record.text.c_str(), record.err)
                             : std::string(TextOf(ShellText::UsbError, language_)));
        return;
    }
    if (variant_.gang && record.dstCmd == kSerialEpvNumber) ShowSerialResults();
    const auto rule = FailureRuleFor(variant_.gang, record.dstCmd, record.dstSts, record.err);
    if (!rule) {
        TargetFailure(record, {});
        return;
    }
    std::string text;
    if (rule->source == FailureText::kShell) text = TextOf(rule->text, language_);
    if (rule->source == FailureText::kRecord) text = record.text;
    if (rule->source == FailureText::kWriterError) {
        text = qel::messages::WriterErrorText(record.err, language_ == Language::English,
                                              variant_.product);
    }
    switch (rule->effect) {
        case FailureEffect::kStorageBroken:
            LinkLost(text);
            return;
        case FailureEffect::kDeleteDefault:
        case FailureEffect::kDeleteAbnormal: {
            // The writer cannot start from settings it cannot read: they are deleted, and the
            // deletion's completion starts the session again.
            // A second read fault before a start succeeded again means the deletion did not
            // help: the storage is broken, and deleting on would loop without end.
            if (storageRepairTried_) {
                LinkLost(TextOf(ShellText::NandHardwareBroke, language_));
                return;
            }
            storageRepairTried_ = true;
            const bool abnormal = rule->effect == FailureEffect::kDeleteAbnormal;
            boxes_.Show(BoxIcon::Error, variant_.product, text);
            Trace(abnormal
                      ? std::string("Abnormal setting files removed after a storage read error")
                      : Format("Default setting file %u removed after a storage read error",
                               session_->DefaultSetNumber));
            session_->DeleteSetNumber = uint8_t(session_->DefaultSetNumber);
            session_->DeleteMode = abnormal ? kDeleteAbnormalSlots : 0;
            Send(RequestKind::kSetDelete);
            return;
        }
        case FailureEffect::kSocketFault:
            // The commands stay off until the units' firmware is updated.
            state_.updateRequired = true;
            break;
        case FailureEffect::kCommandsOn:
            state_.updateRequired = false;
            break;
        case FailureEffect::kClearDefault:
            session_->DefaultSetPresent = 0;
            break;
        case FailureEffect::kClearImage:
            session_->ImageCrc = 0;
            break;
        case FailureEffect::kClearDefaultAndImageView: {
            PanelTexts panel = PanelFrom(*session_, language_, variant_.gang);
            panel.hexName.clear();
            panel.hexStamp.clear();
            panel.hexCrc.clear();
            view_.ShowPanel(panel);
            session_->DefaultSetPresent = 0;
            break;
        }
        case FailureEffect::kMessage:
            break;
    }
    TargetFailure(record, text);
}

void SessionEngine::TargetFailure(const Record& record, std::string text) {
    const bool english = language_ == Language::English;
    const bool ownText = !text.empty();
    if (variant_.gang &&
        record.dstCmd == qel::commands::RequestFor(RequestKind::kDeviceChecksum, true)->number) {
        ShowDeviceResults(RequestKind::kDeviceChecksum);  // the sockets that did finish
    }
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        const SocketState& socket = session_->Sockets[i];
        if (!session_->SocketEnabled[i] || socket.Active != 1 || socket.SocketError == 0) continue;
        if (!ownText) {
            text += Format("KV %d : %s  \n", int(i + 1),
                           qel::messages::TargetStatusText(socket.SocketError, english));
        }
        if (socket.SocketError == kNoneTileCode) {
            view_.ShowSocketPicture(int(i), SocketPicture::Absent);
        }
    }
    if (text.empty()) text = record.text;
    boxes_.Show(BoxIcon::Error, variant_.product, text);
    view_.ShowProgress(0);
    if (variant_.gang && !quiet_) {
        // A failed poll leaves the writer's buttons masked: release them while sockets are there.
        MaskButtons(FittedSockets() == 0 ? 1 : 0);
        return;
    }
    BackToIdle();
}
}  // namespace qelshell
