// The setup dialog's fetch, its OK checks in order and its way out: the session's notifications
// go back to the main window whichever way the dialog closes.
#include <gtest/gtest.h>

#include "setup_dialog_test_support.h"

namespace {

using namespace setup_dialog_test;
using qelshell::SetupDialogEnd;
using qelshell::SetupDialogFlow;
using qelshell::SetupDialogInputs;

// Builds a session from sample images, with an empty setting image when present is false, and
// points its notifications at the main window with message 2025, so Redirected and Restored can
// tell whether a flow has taken them over.
struct Fixture {
    explicit Fixture(bool present = true, const char* setting = "family1.set",
                     const char* parameters = "family1.prs")
        : session(SessionWith(LoadSample(parameters),
                              present ? LoadSample(setting) : std::vector<uint8_t>{})) {
        session->NotifyWindow = &main;
        session->NotifyMessage = 2025;
    }
    // Inputs for the gang shell in English, tied to this session and dialog window; present says
    // whether a stored setting is expected.
    SetupDialogInputs Inputs(bool present = true) {
        return SetupDialogInputs{&qelshell::kGangShell,
                                 qelshell::Language::English,
                                 session.get(),
                                 &dialog,
                                 present,
                                 "family1.prs",
                                 "family1-demo"};
    }
    // While the dialog is open, its flow sends the session's notifications to the dialog window
    // with message 3025.
    bool Redirected() const {
        return session->NotifyWindow == &dialog && session->NotifyMessage == 3025;
    }
    bool Restored() const {
        return session->NotifyWindow == &main && session->NotifyMessage == 2025;
    }
    std::unique_ptr<SessionBlock> session;
    NullWindow main, dialog;
    qelshell::testing::ScriptedBoxes boxes{true};
    RecordedHost host;
    ScriptedPort port;
};

TEST(SetupDialogFlow, FetchResetsThenAsksForSettingAndParameters) {
    Fixture f;
    SetupDialogFlow flow(f.Inputs(), f.boxes, f.host, f.port);
    // The redirect already happens in the constructor, before Open.
    EXPECT_TRUE(f.Redirected());
    flow.Open();
    // With a stored setting, Open resets the writer once and keeps OK and Cancel disabled until
    // the fetch ends.
    EXPECT_EQ(f.port.resets, 1);
    EXPECT_FALSE(flow.State().Controls().okEnabled);
    EXPECT_FALSE(flow.State().Controls().cancelEnabled);
    qel::commands::Record progress = Ended(QelSEQ_RESET, 0, 0);
    progress.val = 40;  // not an end: nothing happens
    flow.OnRecord(progress);
    EXPECT_TRUE(f.port.posted.empty());
    // The end of the reset posts the setting-and-parameter fetch with tag 19, and the same tag
    // lands in the session's DstSts.
    flow.OnRecord(Ended(QelSEQ_RESET, 0, 0));
    EXPECT_EQ(f.port.posted, std::vector<uint32_t>{19});
    EXPECT_EQ(f.port.postedDstSts, std::vector<uint32_t>{19});
    // The test sets the completion tag as the writer would, so the fetch end with tag 19 is
    // recognised. On success DstSts and CompletionTag are both cleared, the buttons come on and
    // the device list is filled from the parameters.
    f.session->CompletionTag = 19;
    flow.OnRecord(Ended(QelSEQ_SETPRMUPLOAD, 0, 19));
    EXPECT_EQ(f.session->DstSts, 0u);
    EXPECT_EQ(f.session->CompletionTag, 0u);
    EXPECT_TRUE(flow.State().Controls().okEnabled);
    EXPECT_TRUE(flow.State().Controls().cancelEnabled);
    EXPECT_EQ(flow.State().Controls().devices.texts,
              (std::vector<std::string>{"QF1-016A", "QF1-032A", "QF1-060A"}));
    EXPECT_TRUE(f.Redirected());
}

TEST(SetupDialogFlow, WithoutStoredSettingWaitsForSelection) {
    Fixture f(false);
    SetupDialogFlow flow(f.Inputs(false), f.boxes, f.host, f.port);
    flow.Open();
    // Without a stored setting no reset is sent; only Cancel and Select are available and the
    // device list stays disabled.
    EXPECT_EQ(f.port.resets, 0);
    const auto& c = flow.State().Controls();
    EXPECT_FALSE(c.okEnabled);
    EXPECT_TRUE(c.cancelEnabled);
    EXPECT_TRUE(c.selectEnabled);
    EXPECT_FALSE(c.devices.enabled);
    // OK before anything was loaded closes as Cancel.
    flow.Accept();
    EXPECT_EQ(f.host.ends, std::vector{SetupDialogEnd::kCancel});
    EXPECT_TRUE(f.Restored());
}

TEST(SetupDialogFlow, SelectFetchesThePickedSlotAndFillsFromItsParameters) {
    Fixture f(false);
    // DefaultSetPresent 0 makes the picked slot read as empty, so the fill uses the parameters
    // alone.
    f.session->DefaultSetPresent = 0;  // the slot turns out empty: a fresh setting
    SetupDialogFlow flow(f.Inputs(false), f.boxes, f.host, f.port);
    flow.Open();
    flow.Select({3, "new-one", "QF1 SAMPLE UART/CSI", 0});
    // Select stores slot 3 as both the default and the active set, then runs the same
    // reset-then-fetch sequence.
    EXPECT_EQ(f.session->DefaultSetNumber, 3u);
    EXPECT_EQ(f.session->ActiveSetNumber, 3);
    flow.OnRecord(Ended(QelSEQ_RESET, 0, 0));
    flow.OnRecord(Ended(QelSEQ_SETPRMUPLOAD, 0, 19));
    ASSERT_TRUE(flow.Loaded());
    EXPECT_EQ(flow.State().Controls().settingFileName, "new-one");
    // The fresh setting takes the new name and family1's first baud rate, 153600.
    EXPECT_EQ(flow.State().Record().baudRate, 153600);
    flow.Accept();
    EXPECT_EQ(f.host.ends, std::vector{SetupDialogEnd::kOk});
    // On OK the name is written into the setting image from offset 48 as a terminated string, and
    // byte 0 becomes 2.
    EXPECT_EQ(f.session->SettingImage[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f.session->SettingImage + 48)), "new-one");
}

TEST(SetupDialogFlow, FailedFetchesAndTheirMessages) {
    struct Case {
        const char* what;
        uint32_t resetErr;
        uint32_t fetchErr;
        uint8_t writerResult;
        const char* message;
        bool closes;
    };
    // Reset error 32 and fetch error 122 leave the dialog open for Cancel. Writer result 24 or
    // fetch error 255 close it as kStorageBroken. Every case shows exactly one message and leaves
    // nothing loaded.
    const Case cases[] = {
        {"reset fails", 32, 0, 1, "Please Setup Device.", false},
        {"storage unreadable", 0, 0, 24, "A reading error happened in NANDFlash", true},
        {"storage unreadable (record)", 0, 255, 1, "A reading error happened in NANDFlash", true},
        {"link lost", 0, 122, 1, "could not be read from the writer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        SetupDialogFlow flow(f.Inputs(), f.boxes, f.host, f.port);
        flow.Open();
        flow.OnRecord(Ended(QelSEQ_RESET, c.resetErr, 0));
        // A failed reset ends the sequence, so the fetch end is fed only when the reset succeeded.
        if (c.resetErr == 0) {
            f.session->WriterResult = c.writerResult;
            flow.OnRecord(Ended(QelSEQ_SETPRMUPLOAD, c.fetchErr, 19));
        }
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        EXPECT_NE(f.boxes.shown[0].find(c.message), std::string::npos) << f.boxes.shown[0];
        EXPECT_FALSE(flow.Loaded());
        EXPECT_FALSE(flow.State().Controls().okEnabled);
        EXPECT_TRUE(flow.State().Controls().cancelEnabled);
        if (c.closes) {
            EXPECT_EQ(f.host.ends, std::vector{SetupDialogEnd::kStorageBroken});
            EXPECT_TRUE(f.Restored());
        } else {
            EXPECT_TRUE(f.host.ends.empty());
            EXPECT_TRUE(f.Redirected());
            flow.Cancel();
            EXPECT_EQ(f.host.ends, std::vector{SetupDialogEnd::kCancel});
            EXPECT_TRUE(f.Restored());
        }
        // A failed fetch leaves no file name from the slot.
        if (c.resetErr == 0 && c.fetchErr != 0) {
            EXPECT_EQ(flow.State().Controls().settingFileName, "");
        }
    }
}

// Each way out restores the notifications once. After OK, a later Cancel adds no second end, and
// destroying a flow that was never closed also restores them.
TEST(SetupDialogFlow, RedirectEndsOnOkCancelAndDestruction) {
    {
        Fixture f;
        SetupDialogFlow flow(f.Inputs(), f.boxes, f.host, f.port);
        OpenAndFetch(flow);
        flow.Accept();
        EXPECT_EQ(f.host.ends, std::vector{SetupDialogEnd::kOk});
        EXPECT_TRUE(f.Restored());
        flow.Cancel();  // a second way out changes nothing
        EXPECT_EQ(f.host.ends.size(), 1u);
    }
    // The fixture outlives the inner scope, so the restore done by the flow's destructor can be
    // checked.
    Fixture f;
    {
        SetupDialogFlow flow(f.Inputs(), f.boxes, f.host, f.port);
        flow.Open();
        EXPECT_TRUE(f.Redirected());
    }
    EXPECT_TRUE(f.Restored());
}

TEST(SetupDialogFlow, OkChecksInOrderAndStaysOpenOnEachRefusal) {
    struct Case {
        const char* what;
        bool onTarget;
        const char* frequency;
        const char* name;
        const char* resetVector;
        const char* message;  // nullptr: accepted
    };
    // family1.prs: oscillator 2..10 MHz, operating clock up to 20 MHz, multiplier 2.0.
    const Case cases[] = {
        {"32-byte name", false, "", "abcdefghijklmnopqrstuvwxyz012345", "", nullptr},
        {"33-byte name", false, "", "abcdefghijklmnopqrstuvwxyz0123456", "",
         "SET filename is to 32 bytes."},
        {"blank name", false, "", "   ", "", "A blank is invalid with SET filename."},
        {"empty name", false, "", "", "", "Input SET filename."},
        {"blank then letter", false, "", " a", "", nullptr},
        {"on target in range", true, "10000000", "x", "", nullptr},
        {"on target below range", true, "1999999", "x", "", "On Target The value of the frequency"},
        {"on target multiplied too fast", true, "10000001", "x", "", "On Target The value"},
        {"on target not a number", true, "8M", "", "", "On Target The value"},  // before the name
        {"reset vector beyond limit", false, "", "x", "4000", "Reset Vector Address"},
        {"reset vector negative", false, "", "x", "-1", "Reset Vector Address"},
    };
    // Every refusal keeps the dialog open and redirected and shows exactly one box containing the
    // expected text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        SetupDialogFlow flow(f.Inputs(), f.boxes, f.host, f.port);
        OpenAndFetch(flow);
        auto& state = flow.State();
        if (c.onTarget) {
            state.SetOnTarget(true);
            state.SetFrequencyText(c.frequency);
        }
        state.SetSettingFileName(c.name);
        state.SetResetVectorText(c.resetVector);
        flow.Accept();
        if (!c.message) {
            EXPECT_EQ(f.host.ends, std::vector{SetupDialogEnd::kOk});
            EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.shown.front();
            // An accepted on-target value clears setting byte 98 and is stored low byte first at
            // bytes 112..115.
            if (c.onTarget) {
                EXPECT_EQ(f.session->SettingImage[98], 0);
                EXPECT_EQ(f.session->SettingImage[112] | f.session->SettingImage[113] << 8 |
                              f.session->SettingImage[114] << 16 |
                              f.session->SettingImage[115] << 24,
                          std::stoi(c.frequency));
            }
            continue;
        }
        EXPECT_TRUE(f.host.ends.empty());
        EXPECT_TRUE(f.Redirected());
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        EXPECT_NE(f.boxes.shown[0].find(c.message), std::string::npos) << f.boxes.shown[0];
    }
}

TEST(SetupDialogFlow, MultipliedListFrequencyAboveTheLimitIsRefused) {
    Fixture f;
    // Operating clock limit lowered to 9 MHz: 5 MHz x 2.0 no longer fits.
    f.session->Parameters.Image[80] = 0x40;
    f.session->Parameters.Image[81] = 0x54;
    f.session->Parameters.Image[82] = 0x89;
    f.session->Parameters.Image[83] = 0x00;
    SetupDialogFlow flow(f.Inputs(), f.boxes, f.host, f.port);
    OpenAndFetch(flow);
    flow.Accept();
    EXPECT_TRUE(f.host.ends.empty());
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0],
              "Kestrin| The value of the frequency after the multiplying is injustice. ");
}

// Checking Program or unchecking Chip Erase shows nothing. Checking Chip Erase or Boot Block each
// shows one "Attention|" box, and the warning does not undo the check.
TEST(SetupDialogFlow, SecurityWarningOnlyForTheBoxesThatLockTheDevice) {
    Fixture f;
    SetupDialogFlow flow(f.Inputs(), f.boxes, f.host, f.port);
    OpenAndFetch(flow);
    flow.SetSecurity(qelshell::SecurityBox::kProgram, true);
    flow.SetSecurity(qelshell::SecurityBox::kChipErase, false);
    EXPECT_TRUE(f.boxes.shown.empty());
    flow.SetSecurity(qelshell::SecurityBox::kChipErase, true);
    flow.SetSecurity(qelshell::SecurityBox::kBootBlock, true);
    ASSERT_EQ(f.boxes.shown.size(), 2u);
    EXPECT_EQ(f.boxes.shown[0].substr(0, 10), "Attention|");
    EXPECT_TRUE(flow.State().Record().security.chipEraseDisabled);  // the box stays checked
}

// With no session the flow cannot fetch, so Open sends no reset and shows one message in the
// chosen language, Japanese here.
TEST(SetupDialogFlow, NoSessionRefusesTheFetch) {
    NullWindow dialog;
    qelshell::testing::ScriptedBoxes boxes{true};
    RecordedHost host;
    ScriptedPort port;
    SetupDialogFlow flow(SetupDialogInputs{&qelshell::kGangShell, qelshell::Language::Japanese,
                                           nullptr, &dialog, true, "", ""},
                         boxes, host, port);
    flow.Open();
    EXPECT_EQ(port.resets, 0);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Kestrin|スレッド不正"});
}

}  // namespace
