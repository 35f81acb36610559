// The setup dialog opened on each sample setting and closed with OK gives the setting back byte
// for byte; one change per kind of control gives the image the set-up model builds for it.
#include <gtest/gtest.h>

#include <functional>

#include "make-samples/sample_setups.h"
#include "setup/setting_builder.h"
#include "setup_dialog_test_support.h"

namespace {

using namespace setup_dialog_test;
using qel::setup::SetupRecord;
using qel::setup::WriterVariant;
using qelshell::SetupDialogEnd;
using qelshell::SetupDialogFlow;
using qelshell::SetupDialogState;

// One committed sample: the setting file, the parameter file it is read with, whether the gang or
// the single shell opens it, and the function that builds the SetupRecord model the setting should
// match.
struct Sample {
    const char* setting;
    const char* parameters;
    bool gang;
    SetupRecord (*setup)();
};

// Two samples share family1.prs, and only the single-writer sample has gang set to false, so the
// shell, and later the WriterVariant, follow that flag.
const Sample kSamples[] = {
    {"family1.set", "family1.prs", true, samples::Family1Setup},
    {"family2.set", "family2.prs", true, samples::Family2Setup},
    {"family3.set", "family3.prs", true, samples::Family3Setup},
    {"family1-single.set", "family1.prs", false, samples::Family1SingleSetup},
};

// Members are built in declaration order. The sample bytes are loaded before SessionWith copies
// them into the session. The session, window, boxes, host and port all exist before the flow takes
// pointers and references to them.
struct Dialog {
    explicit Dialog(const Sample& sample)
        : parameters(LoadSample(sample.parameters)),
          setting(LoadSample(sample.setting)),
          session(SessionWith(parameters, setting)),
          flow(
              qelshell::SetupDialogInputs{
                  sample.gang ? &qelshell::kGangShell : &qelshell::kSingleShell,
                  qelshell::Language::English, session.get(), &window, true, "", ""},
              boxes, host, port) {
        // The dialog is opened and given a successful reset and fetch before any test touches it,
        // so every test starts from a loaded flow.
        OpenAndFetch(flow);
    }
    std::vector<uint8_t> parameters;
    std::vector<uint8_t> setting;
    std::unique_ptr<SessionBlock> session;
    NullWindow window;
    qelshell::testing::ScriptedBoxes boxes{true};
    RecordedHost host;
    ScriptedPort port;
    SetupDialogFlow flow;

    // Copies QelFILE_IMAGE_SIZE bytes of the session's setting image, which is the image the flow
    // writes on OK. Tests compare this copy with the file bytes using ==, so a difference in size
    // also counts as a mismatch.
    std::vector<uint8_t> Built() const {
        return {session->SettingImage, session->SettingImage + QelFILE_IMAGE_SIZE};
    }
};

TEST(SetupDialogRoundTrip, OkWithoutChangesGivesEachSampleBackByteForByte) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.setting);
        Dialog dialog(sample);
        // LoadSample gives an empty vector when the file cannot be opened, so this check fails
        // early on a missing sample rather than on a puzzling image mismatch.
        ASSERT_EQ(dialog.setting.size(), 16384u);
        ASSERT_TRUE(dialog.flow.Loaded());
        // The controls must show the model's file name, which ties the loaded dialog to the record
        // the model builds.
        EXPECT_EQ(dialog.flow.State().Controls().settingFileName, sample.setup().settingFileName);
        dialog.flow.Accept();
        // The flow must end exactly once and with kOk. If it refused instead, the first message
        // box it showed is printed to explain why.
        ASSERT_EQ(dialog.host.ends, std::vector{SetupDialogEnd::kOk})
            << (dialog.boxes.shown.empty() ? "" : dialog.boxes.shown.front());
        // An unchanged OK must write back every byte of the stored setting, including bytes no
        // control edits.
        EXPECT_TRUE(dialog.Built() == dialog.setting);
    }
}

// One edit: the sample to open, a label, the edit made through the dialog state, and the same edit
// made on the model's SetupRecord.
struct Change {
    const char* sample;
    const char* what;
    std::function<void(SetupDialogState&)> apply;
    std::function<void(SetupRecord&)> expect;
};

TEST(SetupDialogRoundTrip, OneChangePerControlGivesTheModelsImage) {
    using qel::setup::OperationMode;
    const Change changes[] = {
        {"family1.set", "device", [](auto& s) { s.ChooseDevice(1); },
         [](SetupRecord& r) {
             // Choosing a device also moves the end block and the protection end to that device's
             // last block: 32 blocks give 31.
             r.deviceIndex = 1;  // QF1-032A, 32 blocks
             r.endBlock = 31;
             r.fsBlockEnd = 31;
         }},
        {"family1-single.set", "device", [](auto& s) { s.ChooseDevice(0); },
         [](SetupRecord& r) {
             // On the single sample the start block is expected at 0 as well, so the range becomes
             // 0..15.
             r.deviceIndex = 0;  // QF1-016A, 16 blocks
             r.startBlock = 0;
             r.endBlock = 15;
             r.fsBlockEnd = 15;
         }},
        {"family1.set", "speed", [](auto& s) { s.ChooseSpeed(1); },
         [](SetupRecord& r) { r.baudRate = 115200; }},
        {"family3.set", "speed", [](auto& s) { s.ChooseSpeed(2); },
         [](SetupRecord& r) { r.baudRate = 100000; }},
        {"family2.set", "block range", [](auto& s) { s.ChooseStartBlock(2), s.ChooseEndBlock(5); },
         [](SetupRecord& r) { r.startBlock = 2, r.endBlock = 5; }},
        {"family1.set", "block range",
         [](auto& s) {
             // The mode is chosen before the range, and the expected record carries all three
             // fields.
             s.ChooseOperationMode(OperationMode::kBlock);
             s.ChooseStartBlock(3);
             s.ChooseEndBlock(9);
         },
         [](SetupRecord& r) {
             r.operationMode = OperationMode::kBlock;
             r.startBlock = 3;
             r.endBlock = 9;
         }},
        {"family1-single.set", "chip mode",
         [](auto& s) { s.ChooseOperationMode(OperationMode::kChip); },
         [](SetupRecord& r) {
             // Chip mode is expected to move the end block as well as the mode.
             r.operationMode = OperationMode::kChip;
             r.endBlock = 59;
         }},
        {"family1.set", "option box",
         [](auto& s) { s.SetOption(qelshell::OptionBox::kChecksum, true); },
         [](SetupRecord& r) { r.commandOptions.checksumAfterProgram = true; }},
        {"family2.set", "option box",
         [](auto& s) { s.SetOption(qelshell::OptionBox::kBlankCheck, false); },
         [](SetupRecord& r) { r.commandOptions.blankCheckBeforeErase = false; }},
        {"family1.set", "security box",
         [](auto& s) { s.SetSecurity(qelshell::SecurityBox::kBootBlock, true); },
         [](SetupRecord& r) { r.security.bootBlockReprogrammingDisabled = true; }},
        {"family2.set", "security box",
         [](auto& s) { s.SetSecurity(qelshell::SecurityBox::kProgram, true); },
         [](SetupRecord& r) { r.security.programDisabled = true; }},
        {"family3.set", "security box",
         [](auto& s) { s.SetSecurity(qelshell::SecurityBox::kChipErase, true); },
         [](SetupRecord& r) { r.security.chipEraseDisabled = true; }},
        {"family1.set", "reset vector", [](auto& s) { s.SetResetVectorText("1FF0"); },
         [](SetupRecord& r) { r.resetVectorText = "1FF0"; }},
        {"family1.set", "protection range", [](auto& s) { s.ChooseBootBlockEnd(7); },
         [](SetupRecord& r) { r.bootBlockEnd = 7; }},
        {"family3.set", "protection range", [](auto& s) { s.ChooseFsStart(4), s.ChooseFsEnd(20); },
         [](SetupRecord& r) { r.fsBlockStart = 4, r.fsBlockEnd = 20; }},
        {"family1-single.set", "single writer controls",
         [](auto& s) {
             // The extension wait text is padded with blanks on purpose; the model expects it to
             // read as 40.
             s.SetSupplyVoltage(qel::setup::SupplyVoltage::k3V3);
             s.SetButtonOperation(qel::setup::ButtonOperation::kVerifyOnly);
             s.SetLogRecording(false);
             s.SetExtensionTimeText("2500");
             s.SetExtensionWaitTimeText(" 40 ");
         },
         [](SetupRecord& r) {
             r.supplyVoltage = qel::setup::SupplyVoltage::k3V3;
             r.buttonOperation = qel::setup::ButtonOperation::kVerifyOnly;
             r.logRecording = false;
             r.extensionTimeUs = 2500;
             r.extensionWaitTimeUs = 40;
         }},
    };
    // Each change opens a fresh dialog, so no edit carries over into the next case.
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.sample) + ": " + change.what);
        // Every change must name a setting listed in kSamples, because the found iterator is
        // dereferenced without a check.
        const Sample& sample =
            *std::find_if(std::begin(kSamples), std::end(kSamples),
                          [&](const Sample& s) { return std::string(s.setting) == change.sample; });
        Dialog dialog(sample);
        change.apply(dialog.flow.State());
        dialog.flow.Accept();
        ASSERT_EQ(dialog.host.ends, std::vector{SetupDialogEnd::kOk})
            << (dialog.boxes.shown.empty() ? "" : dialog.boxes.shown.front());

        // The expected image is the model's record for the sample, with the same single edit
        // applied.
        SetupRecord expected = sample.setup();
        change.expect(expected);
        // The build writes over a copy of the stored file, so bytes the model leaves alone keep
        // their stored values, as they do in the dialog's image.
        std::vector<uint8_t> image = dialog.setting;
        const auto result = qel::setup::BuildSettingImage(
            expected, dialog.parameters, qel::setup::SettingImageSpan(image.data(), 16384),
            {sample.gang ? WriterVariant::kGang : WriterVariant::kSingle,
             qel::setup::Language::kEnglish, nullptr});
        // If the model refuses the edited record, its message is printed and the comparison is
        // skipped.
        ASSERT_TRUE(result.built()) << result.message;
        EXPECT_TRUE(dialog.Built() == image);
        // The image must differ from the stored file, so a change that never reached the image
        // cannot pass the equality above by accident.
        EXPECT_FALSE(dialog.Built() == dialog.setting);  // the change reached the image
    }
}

}  // namespace
