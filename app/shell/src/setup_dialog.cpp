/*
 * Binds the setup dialog's widgets to a SetupDialogFlow. The constructor gives the flow the
 * dialog's own notification adapter and then opens it. Connect routes each widget action into the
 * flow's SetupDialogState. Refresh copies the state's controls and record back onto the widgets;
 * it runs after each combo or button action and whenever the flow calls it through
 * SetupDialogHost. The flow ends the dialog by calling Finish, which stores the end for end() and
 * closes.
 */
#include "setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "qel_window_adapter.h"
#include "setup_command.h"
#include "ui_setup_dialog.h"

namespace qelshell {
namespace {

using qel::setup::ButtonOperation;
using qel::setup::OperationMode;
using qel::setup::SupplyVoltage;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Items are replaced only when their texts differ from the list, so an unchanged list keeps its
// items; the current index and the enabled state are set on every call, and a selected value of -1
// leaves no current item.
void Show(QComboBox* combo, const ChoiceList& list) {
    QStringList texts;
    for (const std::string& text : list.texts) texts << Text(text);
    bool same = combo->count() == texts.size();
    for (int i = 0; same && i < texts.size(); ++i) same = combo->itemText(i) == texts[i];
    if (!same) {
        combo->clear();
        combo->addItems(texts);
    }
    combo->setCurrentIndex(list.selected);
    combo->setEnabled(list.enabled);
}

void Show(QLineEdit* edit, const std::string& text, bool enabled) {
    // Comparing first keeps the cursor and undo history of a field whose text already matches, as
    // when Refresh runs while the operator types.
    if (edit->text() != Text(text)) edit->setText(Text(text));
    edit->setEnabled(enabled);
}

void Show(QAbstractButton* button, bool checked, bool enabled) {
    button->setChecked(checked);
    button->setEnabled(enabled);
}

}  // namespace

SetupDialog::SetupDialog(SetupDialogInputs inputs, MessageBoxes& boxes, FileDialogs& lists,
                         QWidget* parent, SetupWriterPort* port)
    : QDialog(parent),
      inputs_(inputs),
      boxes_(boxes),
      lists_(lists),
      ui_(std::make_unique<Ui::SetupDialog>()) {
    ui_->setupUi(this);
    // Single-unit controls are hidden on a gang variant; Refresh still sets them.
    ui_->singleControls->setVisible(!inputs.variant->gang);
    // Radio buttons of one group each; the form does not group them.
    for (QRadioButton* radio : {ui_->supply5VRadio, ui_->supply3V3Radio, ui_->supplyTargetRadio}) {
        // Without auto-exclusion, code can uncheck a radio. Refresh can then set every radio from
        // the record, including none checked while not editing. A click that unchecks a checked
        // radio is also put back by the Refresh that follows it.
        radio->setAutoExclusive(false);
    }
    for (QRadioButton* radio : {ui_->buttonEpvRadio, ui_->buttonVerifyRadio, ui_->buttonEraseRadio,
                                ui_->buttonBlankRadio, ui_->buttonNoneRadio}) {
        radio->setAutoExclusive(false);
    }
    ui_->chipRadio->setAutoExclusive(false);
    ui_->blockRadio->setAutoExclusive(false);

    // The callback dereferences flow_, which is only assigned a few lines below. The receiver is
    // parented to the dialog.
    receiver_ = new NotifyReceiver([this](uint32_t message) { flow_->OnNotify(message); }, this);
    adapter_ = std::make_unique<QelWindowAdapter>(receiver_);
    // The flow gets this dialog's adapter as its window, so the session's notifications come here
    // while the dialog is open.
    inputs_.window = adapter_.get();
    // The flow reaches the dialog only through SetupDialogHost, for Refresh and Finish.
    flow_ = std::make_unique<SetupDialogFlow>(inputs_, boxes_, static_cast<SetupDialogHost&>(*this),
                                              port ? *port : LibraryWriterPort());
    Connect();
    // Open comes last, once the flow, the adapter and every signal connection exist.
    flow_->Open();
}

SetupDialog::~SetupDialog() {
    flow_.reset();       // gives the notifications back
    adapter_->Detach();  // a post still under way goes nowhere
}

// activated fires only on operator choices, so Refresh's own setCurrentIndex calls do not loop
// back into the state.
void SetupDialog::ConnectCombo(QComboBox* combo, void (SetupDialogState::*choose)(int)) {
    connect(combo, &QComboBox::activated, this, [this, choose](int index) {
        (flow_->State().*choose)(index);
        Refresh();
    });
}

void SetupDialog::Connect() {
    auto& ui = *ui_;
    // The state is looked up on each call rather than held by reference.
    auto state = [this]() -> SetupDialogState& { return flow_->State(); };
    ConnectCombo(ui.deviceCombo, &SetupDialogState::ChooseDevice);
    ConnectCombo(ui.oscillatorCombo, &SetupDialogState::ChooseOscillator);
    ConnectCombo(ui.speedCombo, &SetupDialogState::ChooseSpeed);
    ConnectCombo(ui.startCombo, &SetupDialogState::ChooseStartBlock);
    ConnectCombo(ui.endCombo, &SetupDialogState::ChooseEndBlock);
    ConnectCombo(ui.bootEndCombo, &SetupDialogState::ChooseBootBlockEnd);
    ConnectCombo(ui.fsStartCombo, &SetupDialogState::ChooseFsStart);
    ConnectCombo(ui.fsEndCombo, &SetupDialogState::ChooseFsEnd);

    // Text edits update the state without a Refresh, so the field being typed in is not rewritten.
    // textEdited ignores Refresh's own setText calls.
    auto onEdit = [this](QLineEdit* edit, void (SetupDialogState::*set)(std::string)) {
        connect(edit, &QLineEdit::textEdited, this,
                [this, set](const QString& text) { (flow_->State().*set)(text.toStdString()); });
    };
    onEdit(ui.settingNameEdit, &SetupDialogState::SetSettingFileName);
    onEdit(ui.frequencyEdit, &SetupDialogState::SetFrequencyText);
    onEdit(ui.resetVectorEdit, &SetupDialogState::SetResetVectorText);
    onEdit(ui.extensionEdit, &SetupDialogState::SetExtensionTimeText);
    onEdit(ui.extensionWaitEdit, &SetupDialogState::SetExtensionWaitTimeText);

    // Every click runs its action and then Refresh, so a box or radio whose change the state does
    // not take is set back to what the record says.
    auto onClick = [this](QAbstractButton* button, auto action) {
        connect(button, &QAbstractButton::clicked, this, [this, action](bool checked) {
            action(checked);
            Refresh();
        });
    };
    onClick(ui.onTargetCheck, [state](bool on) { state().SetOnTarget(on); });
    onClick(ui.chipRadio, [state](bool) { state().ChooseOperationMode(OperationMode::kChip); });
    onClick(ui.blockRadio, [state](bool) { state().ChooseOperationMode(OperationMode::kBlock); });
    onClick(ui.blockAddressCheck, [state](bool on) { state().SetBlockShowAddress(on); });
    onClick(ui.protectionAddressCheck, [state](bool on) { state().SetProtectionShowAddress(on); });
    // Same box order as the option arrays in Refresh, which index optionEnabled by position.
    const std::pair<QCheckBox*, OptionBox> options[] = {
        {ui.blankCheckBox, OptionBox::kBlankCheck},
        {ui.readVerifyBox, OptionBox::kReadVerify},
        {ui.securityAfterBox, OptionBox::kSecurityFlag},
        {ui.checksumBox, OptionBox::kChecksum}};
    for (const auto& [box, option] : options) {
        onClick(box, [state, option](bool on) { state().SetOption(option, on); });
    }
    const std::pair<QCheckBox*, SecurityBox> security[] = {
        {ui.chipEraseBox, SecurityBox::kChipErase},
        {ui.blockEraseBox, SecurityBox::kBlockErase},
        {ui.programBox, SecurityBox::kProgram},
        {ui.readBox, SecurityBox::kRead},
        {ui.bootBlockBox, SecurityBox::kBootBlock}};
    for (const auto& [box, which] : security) {
        // Security boxes go to the flow rather than straight to the state.
        onClick(box, [this, which](bool on) { flow_->SetSecurity(which, on); });
    }
    const std::pair<QRadioButton*, SupplyVoltage> supplies[] = {
        {ui.supply5VRadio, SupplyVoltage::k5V},
        {ui.supply3V3Radio, SupplyVoltage::k3V3},
        {ui.supplyTargetRadio, SupplyVoltage::kTarget}};
    for (const auto& [radio, voltage] : supplies) {
        onClick(radio, [state, voltage](bool) { state().SetSupplyVoltage(voltage); });
    }
    const std::pair<QRadioButton*, ButtonOperation> buttons[] = {
        {ui.buttonEpvRadio, ButtonOperation::kEpv},
        {ui.buttonVerifyRadio, ButtonOperation::kVerifyOnly},
        {ui.buttonEraseRadio, ButtonOperation::kEraseOnly},
        {ui.buttonBlankRadio, ButtonOperation::kBlankCheckOnly},
        {ui.buttonNoneRadio, ButtonOperation::kNothing}};
    for (const auto& [radio, operation] : buttons) {
        onClick(radio, [state, operation](bool) { state().SetButtonOperation(operation); });
    }
    onClick(ui.logCheck, [state](bool on) { state().SetLogRecording(on); });

    connect(ui.selectButton, &QPushButton::clicked, this, [this] { Select(); });
    connect(ui.okButton, &QPushButton::clicked, this, &SetupDialog::accept);
    connect(ui.cancelButton, &QPushButton::clicked, this, &SetupDialog::reject);
}

// Nothing happens without a session. A cancelled list, or a number outside 1..kStoredSetRows,
// leaves the flow untouched; for example, number 0 returns here.
void SetupDialog::Select() {
    if (!inputs_.session) return;
    auto chosen = lists_.StoredSets(ChooseListInputs(*inputs_.session));
    if (!chosen || chosen->number < 1 || chosen->number > kStoredSetRows) return;
    flow_->Select(ChoiceOf(*chosen));
}

void SetupDialog::accept() {
    // OK only asks the flow; the dialog closes when the flow calls Finish.
    flow_->Accept();
}

void SetupDialog::reject() {
    // While the writer is asked, the dialog stays: its answer would reach the main window.
    if (!flow_->State().Controls().cancelEnabled) return;
    flow_->Cancel();
}

// The end is stored before closing, so end() reads it after exec returns; anything but kOk closes
// as a rejection. QDialog's own accept and reject are called, bypassing the overrides above that
// would go back to the flow.
void SetupDialog::Finish(SetupDialogEnd end) {
    end_ = end;
    end == SetupDialogEnd::kOk ? QDialog::accept() : QDialog::reject();
}

void SetupDialog::Refresh() {
    // Guards a refresh before flow_ is assigned in the constructor or after the destructor has
    // reset it.
    if (!flow_) return;
    const SetupControls& c = flow_->State().Controls();
    // The record is held by value for the whole refresh.
    const qel::setup::SetupRecord record = flow_->State().Record();
    auto& ui = *ui_;
    // When neither holds, the chip and block radios show unchecked. The option, security,
    // reset-vector and single-unit controls are also disabled, whatever the state allows.
    const bool editing = c.okEnabled || c.devices.enabled;
    Show(ui.settingNameEdit, c.settingFileName, c.settingFileNameEnabled);
    ui.parameterNameLabel->setText(Text(c.parameterFileName));
    ui.selectButton->setEnabled(c.selectEnabled);
    Show(ui.deviceCombo, c.devices);
    Show(ui.oscillatorCombo, c.oscillators);
    Show(ui.onTargetCheck, c.onTargetChecked, c.onTargetEnabled);
    Show(ui.frequencyEdit, c.frequencyText, c.frequencyEnabled);
    Show(ui.multiplierCombo, c.multipliers);
    Show(ui.interfaceCombo, c.interfaces);
    Show(ui.speedCombo, c.speeds);

    const bool block = record.operationMode == OperationMode::kBlock;
    Show(ui.chipRadio, editing && !block, c.modeEnabled);
    Show(ui.blockRadio, editing && block, c.modeEnabled);
    Show(ui.startCombo, c.startBlocks);
    Show(ui.endCombo, c.endBlocks);
    Show(ui.blockAddressCheck, record.blockAddressDisplay, c.blockShowAddressEnabled);

    const auto& o = record.commandOptions;
    const bool optionOn[] = {o.blankCheckBeforeErase, o.readVerifyAfterProgram,
                             o.securityFlagAfterProgram, o.checksumAfterProgram};
    QCheckBox* optionBoxes[] = {ui.blankCheckBox, ui.readVerifyBox, ui.securityAfterBox,
                                ui.checksumBox};
    // Four option boxes, each enabled by optionEnabled at the same index.
    for (size_t i = 0; i < 4; ++i) Show(optionBoxes[i], optionOn[i], editing && c.optionEnabled[i]);
    const auto& s = record.security;
    const bool securityOn[] = {s.chipEraseDisabled, s.blockEraseDisabled, s.programDisabled,
                               s.readDisabled, s.bootBlockReprogrammingDisabled};
    QCheckBox* securityBoxes[] = {ui.chipEraseBox, ui.blockEraseBox, ui.programBox, ui.readBox,
                                  ui.bootBlockBox};
    // Five security boxes, each enabled by securityEnabled at the same index.
    for (size_t i = 0; i < 5; ++i) {
        Show(securityBoxes[i], securityOn[i], editing && c.securityEnabled[i]);
    }
    Show(ui.resetVectorEdit, record.resetVectorText, editing && c.resetVectorEnabled);

    Show(ui.bootEndCombo, c.bootBlockEnds);
    Show(ui.fsStartCombo, c.fsStarts);
    Show(ui.fsEndCombo, c.fsEnds);
    Show(ui.protectionAddressCheck, record.protectionAddressDisplay,
         c.protectionShowAddressEnabled);

    // Supply, extension times, button operation and log all follow one flag: allowed by the state
    // and editing.
    const bool single = c.singleControlsEnabled && editing;
    Show(ui.supply5VRadio, record.supplyVoltage == SupplyVoltage::k5V, single);
    Show(ui.supply3V3Radio, record.supplyVoltage == SupplyVoltage::k3V3, single);
    Show(ui.supplyTargetRadio, record.supplyVoltage == SupplyVoltage::kTarget, single);
    Show(ui.extensionEdit, c.extensionTimeText, single);
    Show(ui.extensionWaitEdit, c.extensionWaitTimeText, single);
    const std::pair<QRadioButton*, ButtonOperation> buttons[] = {
        {ui.buttonEpvRadio, ButtonOperation::kEpv},
        {ui.buttonVerifyRadio, ButtonOperation::kVerifyOnly},
        {ui.buttonEraseRadio, ButtonOperation::kEraseOnly},
        {ui.buttonBlankRadio, ButtonOperation::kBlankCheckOnly},
        {ui.buttonNoneRadio, ButtonOperation::kNothing}};
    for (const auto& [radio, operation] : buttons) {
        Show(radio, record.buttonOperation == operation, single);
    }
    Show(ui.logCheck, record.logRecording, single);

    ui.okButton->setEnabled(c.okEnabled);
    // reject also checks cancelEnabled, so Escape and the close box obey the same rule as this
    // button.
    ui.cancelButton->setEnabled(c.cancelEnabled);
}

}  // namespace qelshell
