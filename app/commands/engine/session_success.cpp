// What a completed request leads to: the start's results and version checks, the device
// results, the next request of the chain, and the gang writer's start button (mask and poll).
#include <commands/session_facts.h>
#include <commands/setup_panel.h>
#include <commands/version_checks.h>

#include <cstring>

#include "device_results.h"
#include "panel_format.h"
#include "session_engine.h"
#include "shell_texts.h"

namespace qelshell {
namespace {

using qel::commands::RequestKind;

std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}
}  // namespace

void SessionEngine::Success(RequestKind kind) {
    ShowDeviceResults(kind);
    if (kind == RequestKind::kSerialEpv && variant_.gang) ShowSerialResults();
    for (const Finisher& finish : finishers_) {
        if (const auto next = finish(kind)) {
            BackToIdle();
            Send(*next);
            return;
        }
    }
    if (kind == RequestKind::kStart) {
        storageRepairTried_ = false;
        ShowStartResult();
        CheckVersions();
        // The start does not tell the stored image; without it the device commands would stay
        // grey until the operator downloads an image again. Ask the writer for it.
        if (session_->DefaultSetPresent != 0) {
            BackToIdle();
            Send(RequestKind::kImageInfo);
            return;
        }
    }
    if (kind == RequestKind::kImageInfo) {
        view_.ShowPanel(PanelFrom(*session_, language_, variant_.gang));
    }
    if (kind == RequestKind::kSetDelete) {
        BackToIdle();
        Send(RequestKind::kStart);
        return;
    }
    if (variant_.gang && (kind == RequestKind::kStart || kind == RequestKind::kImageInfo)) {
        // Released while sockets are fitted and no update is due; masked otherwise.
        MaskButtons(FittedSockets() == 0 || state_.updateRequired ? 1 : 0);
        return;
    }
    if (kind == RequestKind::kButtonMask) {
        view_.StartButtonPoll(session_->DefaultSetPresent != 0 && !state_.updateRequired);
    }
    if (kind == RequestKind::kStartButton && session_->StartButtonInfo != 0) {
        // The operator pressed the writer's start button.
        quiet_ = false;
        Send(RequestKind::kEpv);
        return;
    }
    BackToIdle();
}

uint32_t SessionEngine::FittedSockets() const {
    uint32_t fitted = 0;
    for (uint32_t i = 0; i < variant_.sockets; ++i) fitted += session_->SocketEnabled[i] ? 1 : 0;
    return fitted;
}

void SessionEngine::MaskButtons(uint8_t mask) {
    session_->ButtonMask = mask;
    BackToIdle();
    Send(RequestKind::kButtonMask);
}

void SessionEngine::PollStartButton() {
    if (!session_ || tracker_ || !state_.idle || state_.linkLost || state_.updateRequired) return;
    Send(RequestKind::kStartButton);
}

void SessionEngine::OnStartTimeout() {
    view_.SetStartTimer(false);
    if (tracker_ && tracker_->request().kind == RequestKind::kStart) {
        LinkLost(TextOf(ShellText::StartTimeout, language_));
    }
}

void SessionEngine::CheckVersions() {
    if (!variant_.gang) {
        if (!singleVersionChecked_ && qel::commands::SingleWriterFirmwareOld(*session_)) {
            boxes_.Show(BoxIcon::Error, "Warning", TextOf(ShellText::SingleFirmwareOld, language_));
        }
        singleVersionChecked_ = true;
        return;
    }
    const qel::commands::GangVersionCheck check = qel::commands::CheckGangVersions(*session_);
    if (check.writerFirmwareOld) {
        boxes_.Show(BoxIcon::Error, "Warning", TextOf(ShellText::WriterFirmwareOld, language_));
    }
    state_.updateRequired = check.UpdateRequired();
    if (!state_.updateRequired) return;
    boxes_.Show(BoxIcon::Error, "Warning",
                TextOf(check.sockets == qel::commands::SocketVersionCheck::kDiffering
                           ? ShellText::UnitVersionsDiffer
                           : ShellText::UnitFirmwareOld,
                       language_));
    // The writer commands stay off until the units' firmware is updated.
}

void SessionEngine::ShowStartResult() {
    view_.ShowPanel(PanelFrom(*session_, language_, variant_.gang));
    for (uint32_t i = 0; i < variant_.sockets; ++i) {
        const qel::commands::SocketVersion version = qel::commands::SocketVersionOf(*session_, i);
        session_->SocketEnabled[i] = version.fitted ? 1 : 0;
        view_.ShowSocketPicture(int(i),
                                version.fitted ? SocketPicture::Normal : SocketPicture::Empty);
        about_.sockets[i].reset();
        if (version.fitted) {
            about_.sockets[i] =
                SocketVersion{version.major, version.minor, uint16_t(session_->SocketValues[i])};
        }
    }
    about_.serialNumber = Field(session_->DeviceSerial, sizeof session_->DeviceSerial);
    about_.writerVersion = qel::commands::WriterVersionLabel(*session_);
}
void SessionEngine::ShowDeviceResults(RequestKind kind) {
    const DeviceResultView shown =
        DeviceResultsOf(*session_, kind, variant_.gang, variant_.sockets);
    for (const CellText& cell : shown.cells)
        view_.ShowSocketCell(cell.socket, cell.cell, cell.text);
    // Shown even while the trace is off: the single writer has no cells for them.
    for (const std::string& line : shown.traced) view_.AppendTrace(line);
}
}  // namespace qelshell
