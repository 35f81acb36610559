/*
 * Runs the setup dialog's fetch and accept steps against the writer, through a SetupWriterPort and
 * the session's records. Open clears the state and, with a stored setting present, starts Fetch: a
 * reset goes out first, and the record ending that reset triggers the post of the pending request
 * number. The record ending that request carries the writer's result: success fills the state from
 * the setting or parameter image, while failure goes to FetchFailed, which can end the dialog as
 * kStorageBroken. Accept checks the frequency and the setting file name and builds the setting
 * image before ending with kOk. End acts once: it restores the redirect and tells the host.
 */
#include "setup_dialog_flow.h"

#include <commands/request_table.h>
#include <setup/setting_builder.h>
#include <setup/setting_file_name.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <span>

#include "setup_dialog_texts.h"
#include "shell_texts.h"

namespace qelshell {
namespace {

using qel::commands::Record;

// Writer codes that mean its storage could not be read.
constexpr uint32_t kStorageReadCodes[] = {24, 5, 13, 34, 35, 255};
// The same for a setting fetch alone, where an empty slot (6) reads as a read error too.
constexpr uint32_t kSettingReadCodes[] = {24, 6, 5, 13, 34, 35, 255};
// After a fetch, any WriterResult other than this value is taken as the failure code.
constexpr uint8_t kWriterAccepted = 1;

bool Contains(std::span<const uint32_t> codes, uint32_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Post maps request numbers onto library calls. Any number other than send or fetch setting is a
// parameter upload, which is how kSetupFetchSettingAndParameters is sent.
class LibraryPort final : public SetupWriterPort {
  public:
    uint32_t Reset(SessionBlock& session) override { return qel::commands::SendReset(session); }
    uint32_t Post(SessionBlock& session, uint32_t request) override {
        if (request == kSetupSendSetting) return QelSETSend(&session, 0);
        if (request == kSetupFetchSetting) return QelSETUpLoad(&session, 0);
        return QelSETPRMUpLoad(&session, 0);
    }
    bool Fetch(SessionBlock& session, Record& record) override {
        return qel::commands::FetchRecord(session, record);
    }
};

// The set-up model's messages go to the same message boxes as the dialog's own.
class BoxesSink final : public qel::setup::SetupMessageSink {
  public:
    explicit BoxesSink(MessageBoxes& boxes) : boxes_(boxes) {}
    // Error icons stay errors; every other icon is shown as a warning.
    void Show(const qel::setup::SetupMessage& message) override {
        boxes_.Show(
            message.icon == qel::setup::MessageIcon::kError ? BoxIcon::Error : BoxIcon::Warning,
            message.caption, message.text);
    }

  private:
    MessageBoxes& boxes_;
};

// A decimal frequency as typed: digits with blanks around them, nothing else.
std::optional<int32_t> TypedFrequency(const std::string& text) {
    // Only spaces count as blanks. "  8000000 " gives 8000000. "8 MHz", "0", an all-space text and
    // values beyond int32_t give nullopt.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const size_t last = text.find_last_not_of(' ');
    int32_t value = 0;
    const char* end = text.data() + last + 1;
    const auto [ptr, error] = std::from_chars(text.data() + first, end, value);
    if (error != std::errc() || ptr != end || value <= 0) return std::nullopt;
    return value;
}

// A zero multiplier counts as 1, and the product is truncated. Example: 8000000 × 2.5 gives
// 20000000. The 64-bit result keeps large products from overflowing.
int64_t OperatingClock(int32_t oscillatorHz, float multiplier) {
    const double factor = multiplier == 0.0f ? 1.0 : double(multiplier);
    return int64_t(double(oscillatorHz) * factor);
}

}  // namespace

// One static port, shared by every flow that takes the default.
SetupWriterPort& LibraryWriterPort() {
    static LibraryPort port;
    return port;
}

SetupDialogFlow::SetupDialogFlow(const SetupDialogInputs& inputs, MessageBoxes& boxes,
                                 SetupDialogHost& host, SetupWriterPort& port)
    : inputs_(inputs),
      boxes_(boxes),
      host_(host),
      port_(port),
      redirect_(inputs.session, inputs.window, kSetupDialogMessage),
      state_(inputs.variant->gang ? qel::setup::WriterVariant::kGang
                                  : qel::setup::WriterVariant::kSingle) {}

qel::setup::Language SetupDialogFlow::SetupLanguage() const {
    return inputs_.language == Language::Japanese ? qel::setup::Language::kJapanese
                                                  : qel::setup::Language::kEnglish;
}

// The clear is shown before Fetch disables the buttons. Without a stored setting, nothing is
// fetched and the dialog starts empty.
void SetupDialogFlow::Open() {
    state_.Clear(!inputs_.settingPresent);
    state_.SetSettingFileName(inputs_.settingFileName);
    state_.SetParameterFileName(inputs_.parameterFileName);
    host_.Refresh();
    if (inputs_.settingPresent) Fetch();
}

// OK and Cancel are disabled until the fetch ends. pending_ tells OnRecord that the next ending
// reset must be followed by this request, which is always the combined setting-and-parameters
// fetch. If the reset cannot even be sent, the state is rolled back and Cancel is offered again.
void SetupDialogFlow::Fetch() {
    if (!inputs_.session) {
        boxes_.Show(BoxIcon::Warning, inputs_.variant->product,
                    TextOf(SetupDialogText::NoSession, inputs_.language));
        return;
    }
    state_.SetOkEnabled(false);
    state_.SetCancelEnabled(false);
    fetching_ = true;
    pending_ = kSetupFetchSettingAndParameters;
    host_.Refresh();
    if (port_.Reset(*inputs_.session) != QelOK) {
        fetching_ = false;
        pending_ = 0;
        boxes_.Show(BoxIcon::Error, inputs_.variant->product,
                    TextOf(SetupDialogText::PleaseSetupDevice, inputs_.language));
        state_.SetCancelEnabled(true);
        host_.Refresh();
    }
}

void SetupDialogFlow::OnNotify(uint32_t message) {
    // Other messages, and anything after End, are ignored; each notification yields at most one
    // record.
    if (message != kSetupDialogMessage || !inputs_.session || ended_) return;
    Record record;
    if (port_.Fetch(*inputs_.session, record)) OnRecord(record);
}

void SetupDialogFlow::OnRecord(const Record& record) {
    // Only ending records count, and only while a fetch is running.
    if (ended_ || !fetching_ || !record.Ends()) return;
    SessionBlock& session = *inputs_.session;
    if (record.seq == QelSEQ_RESET && pending_ != 0) {
        if (record.err != 0) {
            // The reset failed: nothing was fetched. Cancel is offered again so the operator
            // is never left without a way out.
            fetching_ = false;
            pending_ = 0;
            boxes_.Show(BoxIcon::Error, inputs_.variant->product,
                        TextOf(SetupDialogText::PleaseSetupDevice, inputs_.language));
            state_.SetCancelEnabled(true);
            host_.Refresh();
            return;
        }
        // DstSts is set so the request's ending record carries the number back as dstSts.
        // fetchNumber_ keeps it for FetchFailed.
        session.DstSts = pending_;
        fetchNumber_ = pending_;
        pending_ = 0;
        if (port_.Post(session, fetchNumber_) != QelOK) {
            Record lost = record;
            lost.text = "no session";
            FetchFailed(lost, QelERR_NULL_HANDLE);
        }
        return;
    }
    fetching_ = false;
    const bool fetch =
        record.dstSts == kSetupFetchSetting || record.dstSts == kSetupFetchSettingAndParameters;
    // A refused setting or parameter file ends the fetch without a failure record; the refusal
    // is in WriterResult.
    uint32_t code = record.err;
    // Example: err 0 on a fetch with WriterResult 3 gives code 3, so FetchFailed runs.
    if (code == 0 && fetch && session.WriterResult != kWriterAccepted) code = session.WriterResult;
    if (code != 0) {
        FetchFailed(record, code);
        return;
    }
    // Only fetch completions fill the state and clear CompletionTag and DstSts; any other clean
    // completion just re-enables the buttons.
    if (fetch) {
        session.CompletionTag = 0;
        session.DstSts = 0;
        Filled();
    }
    state_.SetOkEnabled(true);
    state_.SetCancelEnabled(true);
    host_.Refresh();
}

void SetupDialogFlow::Filled() {
    SessionBlock& session = *inputs_.session;
    std::span<const uint8_t> parameters(session.Parameters.Image, QelFILE_IMAGE_SIZE);
    const std::string settingName = state_.Controls().settingFileName;
    const std::string parameterName = state_.Controls().parameterFileName;
    // With a default set present, the state fills from the setting image and falls back to the
    // parameters if that fails. Without one, it fills from the parameters, and the file names read
    // beforehand are put back.
    if (session.DefaultSetPresent != 0) {
        BoxesSink sink(boxes_);
        const qel::setup::SetupMessenger messenger(SetupLanguage(), &sink);
        if (!state_.FillFromSetting(parameters, qel::setup::SettingImageSpan(session.SettingImage),
                                    messenger)) {
            state_.FillFromParameters(parameters);
        }
    } else {
        state_.FillFromParameters(parameters);
        state_.SetSettingFileName(settingName);
        state_.SetParameterFileName(parameterName);
    }
    // Lets Accept go on for a dialog opened without a stored setting.
    loaded_ = true;
}

// OK stays disabled, as Fetch left it; only Cancel comes back.
void SetupDialogFlow::FetchFailed(const Record& record, uint32_t code) {
    state_.ClearNames();
    state_.SetCancelEnabled(true);
    const bool settingOnly = fetchNumber_ == kSetupFetchSetting;
    if (!settingOnly && Contains(kStorageReadCodes, code)) {
        // The writer's storage cannot be read. The session is closed and the main window
        // offers Reconnect; the program itself goes on.
        boxes_.Show(BoxIcon::Error, inputs_.variant->product,
                    TextOf(ShellText::NandHardwareBroke, inputs_.language));
        End(SetupDialogEnd::kStorageBroken);
        return;
    }
    if (settingOnly && Contains(kSettingReadCodes, code)) {
        boxes_.Show(BoxIcon::Error, inputs_.variant->product,
                    TextOf(ShellText::ReadError, inputs_.language));
    } else {
        // Example: record text "busy" with code 7 inserts "busy [7]" into the language's template.
        // The text is truncated to the buffer.
        char text[800];
        std::snprintf(text, sizeof text, TextOf(SetupDialogText::FetchFailed, inputs_.language),
                      (record.text + " [" + std::to_string(code) + "]").c_str());
        boxes_.Show(BoxIcon::Error, inputs_.variant->product, text);
    }
    host_.Refresh();
}

// The pick is written to the session before the fetch; without a session, Fetch shows the
// NoSession warning instead.
void SetupDialogFlow::Select(const StoredSettingChoice& choice) {
    state_.SetSettingFileName(choice.settingFileName);
    state_.SetParameterFileName(choice.parameterFileName);
    if (SessionBlock* session = inputs_.session) {
        session->DefaultSetNumber = choice.number;
        session->ActiveSetNumber = choice.number;
        session->SelectedPrmIndex = choice.parameterListIndex;
    }
    host_.Refresh();
    Fetch();
}

void SetupDialogFlow::SetSecurity(SecurityBox box, bool checked) {
    if (state_.SetSecurity(box, checked)) {
        boxes_.Show(BoxIcon::Warning, TextOf(SetupDialogText::AttentionCaption, inputs_.language),
                    TextOf(SetupDialogText::SecurityFlagWarning, inputs_.language));
    }
}

// Example with On Target: a range of 2 to 10 MHz, a 20 MHz operating limit and multiplier 4.
// Typing 8000000 gives 32 MHz, which is rejected. Only an accepted typed value is stored in the
// state.
bool SetupDialogFlow::CheckFrequency() {
    const auto& header = state_.Header();
    const qel::setup::SetupRecord record = state_.Record();
    if (state_.Controls().onTargetChecked) {
        // Accepted: within the oscillator range of the parameter file, and not above the
        // highest operating clock once multiplied.
        const auto hz = TypedFrequency(state_.Controls().frequencyText);
        const bool legal = hz && *hz >= header.minOscillatorHz && *hz <= header.maxOscillatorHz &&
                           OperatingClock(*hz, record.multiplier) <= header.maxOperatingClockHz;
        if (!legal) {
            boxes_.Show(BoxIcon::Error, inputs_.variant->product,
                        TextOf(SetupDialogText::OnTargetFrequencyIllegal, inputs_.language));
            return false;
        }
        state_.SetOnTargetFrequency(*hz);
        return true;
    }
    if (OperatingClock(record.oscillatorHz, record.multiplier) > header.maxOperatingClockHz) {
        boxes_.Show(BoxIcon::Error, inputs_.variant->product,
                    TextOf(SetupDialogText::MultipliedFrequencyIllegal, inputs_.language));
        return false;
    }
    return true;
}

// Checks run in this order: opened without a setting and never loaded acts as Cancel; no session;
// frequency; setting file name; image build. Any failure leaves the dialog open, with its message
// shown through the boxes.
void SetupDialogFlow::Accept() {
    if (ended_) return;
    if (!loaded_ && !inputs_.settingPresent) {
        End(SetupDialogEnd::kCancel);
        return;
    }
    if (!inputs_.session) {
        boxes_.Show(BoxIcon::Warning, inputs_.variant->product,
                    TextOf(SetupDialogText::NoSession, inputs_.language));
        return;
    }
    if (!CheckFrequency()) return;
    BoxesSink sink(boxes_);
    const qel::setup::SetupMessenger messenger(SetupLanguage(), &sink);
    const qel::setup::SetupRecord record = state_.Record();
    if (auto problem = qel::setup::CheckSettingFileName(record.settingFileName)) {
        messenger.Report(qel::setup::Fault(*problem));
        return;
    }
    const qel::setup::BuildEnvironment environment{state_.Variant(), SetupLanguage(), &sink};
    if (!qel::setup::BuildSettingImage(record, *inputs_.session, environment).built()) return;
    End(SetupDialogEnd::kOk);
}

void SetupDialogFlow::Cancel() {
    End(SetupDialogEnd::kCancel);
}

// Clearing fetching_ makes OnRecord ignore late records. The redirect is restored before the host
// closes the dialog.
void SetupDialogFlow::End(SetupDialogEnd end) {
    if (ended_) return;
    ended_ = true;
    fetching_ = false;
    redirect_.Restore();
    host_.Finish(end);
}

}  // namespace qelshell
