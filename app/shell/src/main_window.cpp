/*
 * Builds the operator's main window from the command, menu and tool tables, creates the session
 * engine and the file, setup and transfer command objects around it, and turns each triggered
 * action into one call on them. Construction order matters: the adapter must exist before the
 * engine and the transfer commands, and each command object registers its Finished hook with the
 * engine once it exists. The engine drives the window back through the private ShellView
 * overrides. ApplyCommandState stores the engine's state and UpdateActions recomputes every
 * action, menu and the cursor from it. Two timers carry the single writer's start timeout and the
 * gang writer's start-button poll, each armed by the engine through SetStartTimer and
 * StartButtonPoll.
 */
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "about_box.h"
#include "command_table.h"
#include "file_commands.h"
#include "qel_window_adapter.h"
#include "qt_file_dialogs.h"
#include "qt_message_boxes.h"
#include "qt_transfer_host.h"
#include "serial_commands.h"
#include "serial_epv.h"
#include "session_engine.h"
#include "setup_command.h"
#include "setup_dialog_runner.h"
#include "shell_requests.h"
#include "shell_texts.h"
#include "socket_cell.h"
#include "trace_buffer.h"
#include "transfer_commands.h"
#include "ui_main_view.h"

// Kept outside every namespace, because Q_INIT_RESOURCE cannot be used inside one; the constructor
// calls it before it loads the window icon from the resource.
void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace qelshell {
namespace {

using qel::commands::RequestKind;

// One row per command number whose whole action is a single engine Send of the paired request.
struct DeviceCommand {
    int id;
    RequestKind request;
};

// Menu and toolbar commands that send a device request.
constexpr DeviceCommand kDeviceCommands[] = {
    {kCmdBlank, RequestKind::kBlank},
    {kCmdErase, RequestKind::kErase},
    {kCmdProgram, RequestKind::kProgram},
    {kCmdVerify, RequestKind::kVerify},
    {kCmdEpv, RequestKind::kEpv},
    {kCmdSecurity, RequestKind::kSecurity},
    {kCmdChecksum, RequestKind::kDeviceChecksum},
    {kCmdSignature, RequestKind::kSignature},
};

// Menu commands of the file flows.
struct FileCommand {
    int id;
    // Pointer to a member of the window's one FileCommands object; RunCommand calls it on files_.
    void (FileCommands::*run)();
};

constexpr FileCommand kFileCommands[] = {
    {kCmdPrmDownload, &FileCommands::RegisterParameterFile},
    {kCmdSetDownload, &FileCommands::DownloadSetting},
    {kCmdSetUpload, &FileCommands::UploadSetting},
    {kCmdSetDelete, &FileCommands::DeleteSetting},
    {kCmdLogHistory, &FileCommands::ShowLogHistory},
};

// Menu commands that move images and firmware between the PC and the writer.
struct TransferCommand {
    int id;
    void (TransferCommands::*run)();
};

// kCmdFirmware and kCmdUnitFirmware both run UnitFirmware.
constexpr TransferCommand kTransferCommands[] = {
    {kCmdHexDownload, &TransferCommands::HexDownload},
    {kCmdHexUpload, &TransferCommands::HexUpload},
    {kCmdStoredChecksum, &TransferCommands::StoredChecksum},
    {kCmdRead, &TransferCommands::Read},
    {kCmdGangFirmware, &TransferCommands::GangFirmware},
    {kCmdUnitFirmware, &TransferCommands::UnitFirmware},
    {kCmdFirmware, &TransferCommands::UnitFirmware},
};

// Converts a UTF-8 std::string for a Qt widget.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The single writer's start command must end within this time.
constexpr int kStartTimeoutMs = 5000;
// The menus greyed around a command, by position: file, programmer, device.
constexpr size_t kGatedMenus = 3;
// How often the gang writer is asked whether its start button was pressed.
constexpr int kStartButtonPollMs = 850;

// A row belongs to the window when its mask has the bit of this window's kind: kGangOnly for a
// gang writer, kSingleOnly otherwise; a mask with both bits shows in both kinds.
bool InVariant(const ShellVariant& variant, uint8_t mask) {
    return (mask & (variant.gang ? kGangOnly : kSingleOnly)) != 0;
}

}  // namespace

// ownBoxes_ is declared before boxes_, so ownBoxes_.get() is already set when boxes_ is
// initialised; message boxes are built here only when the caller passed none.
MainWindow::MainWindow(const ShellVariant& variant, Language language, WindowOptions options,
                       MessageBoxes* boxes)
    : variant_(variant),
      language_(language),
      options_(std::move(options)),
      ownBoxes_(boxes ? nullptr : std::make_unique<QtMessageBoxes>(this)),
      boxes_(boxes ? boxes : ownBoxes_.get()),
      ui_(std::make_unique<Ui::MainView>()) {
    InitShellResources();
    // With several writers attached the title tells the windows apart.
    setWindowTitle(
        options_.titleSerial.empty()
            ? QString::fromLatin1(variant.product)
            : QStringLiteral("%1 - %2").arg(QString::fromLatin1(variant.product),
                                            QString::fromStdString(options_.titleSerial)));
    setWindowIcon(QIcon(QStringLiteral(":/shell/app-icon.svg")));
    // Menus first: BuildToolBar looks up the actions that BuildMenus stored in actions_.
    BuildMenus();
    BuildToolBar();
    statusBar()->showMessage(QStringLiteral("Ready"));
    BuildView();

    // The receiver is parented to the window. Load notifications go to the transfer commands and
    // every other message goes to the engine. Both pointers are dereferenced only when a message
    // arrives, and both are created further down in this constructor.
    receiver_ = new NotifyReceiver(
        [this](uint32_t message) {
            if (message == QelWM_HEX_NOTIFY) {
                transfers_->OnLoadNotify();
            } else {
                engine_->OnNotify(message);
            }
        },
        this);
    adapter_ = std::make_unique<QelWindowAdapter>(receiver_);
    // The engine, and the transfer commands below, see the window only through its private
    // ShellView base.
    engine_ = std::make_unique<SessionEngine>(variant_, language_, static_cast<ShellView&>(*this),
                                              *boxes_);
    engine_->SetTraceOn(options_.traceOn);
    ownDialogs_ = std::make_unique<QtFileDialogs>(this, language_, *boxes_, variant_.product);
    files_ = std::make_unique<FileCommands>(variant_, language_, *engine_, *boxes_, *ownDialogs_);
    // Each command object is handed the end of every request through its Finished hook; the engine
    // decides what the returned value means.
    engine_->AddFinisher([this](RequestKind kind) { return files_->Finished(kind); });
    setupRunner_ = std::make_unique<QtSetupDialogRunner>(this, *boxes_, *ownDialogs_);
    setup_ = std::make_unique<SetupCommand>(variant_, language_, *engine_, *boxes_, *setupRunner_);
    engine_->AddFinisher([this](RequestKind kind) { return setup_->Finished(kind); });
    ownTransferHost_ = std::make_unique<QtTransferHost>(variant_, this);
    transfers_ = std::make_unique<TransferCommands>(
        variant_, language_, *engine_, static_cast<ShellView&>(*this), *boxes_, *ownDialogs_,
        *ownTransferHost_, adapter_.get());
    engine_->AddFinisher([this](RequestKind kind) { return transfers_->Finished(kind); });
    engine_->AddFailureWatcher([this](RequestKind kind) { transfers_->Failed(kind); });
    // Ticked before the signal is connected, so the engine gets no extra SetTraceOn beyond the one
    // above.
    ui_->traceCheck->setChecked(options_.traceOn);
    connect(ui_->traceCheck, &QCheckBox::toggled, this,
            [this](bool on) { engine_->SetTraceOn(on); });
    // Connected to clicked, not toggled, so the setChecked calls here and in ShowSerialGroup never
    // re-enter this handler; the box only shows ticked once the engine reports it armed.
    connect(ui_->serialCheck, &QCheckBox::clicked, this, [this](bool on) {
        // Ticked: the settings dialog decides; cleared: back to the plain EPV.
        ui_->serialCheck->setChecked(false);
        if (on) {
            RunCommand(kCmdSerialEpv);
        } else {
            engine_->ArmSerial(std::nullopt);
        }
    });
    // One-shot: SetStartTimer arms it when a start command is sent and stops it when the answer
    // comes, and OnStartTimeout runs only if 5000 ms pass first.
    startTimer_ = new QTimer(this);
    startTimer_->setSingleShot(true);
    startTimer_->setTimerType(Qt::PreciseTimer);
    startTimer_->setInterval(kStartTimeoutMs);
    connect(startTimer_, &QTimer::timeout, this, [this] { engine_->OnStartTimeout(); });
    // Repeating every 850 ms while StartButtonPoll(true) holds.
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kStartButtonPollMs);
    connect(pollTimer_, &QTimer::timeout, this, [this] {
        // The operator is busy while a dialog or message box is open; a poll sent from its event
        // loop would race the command that the dialog or box is about to send.
        if (!QApplication::activeModalWidget()) engine_->PollStartButton();
    });
    // Without a session the window counts as link lost, so only Reconnect and the always-on
    // commands are enabled.
    state_.linkLost = !options_.openSession;
    UpdateActions();
}

// The remaining members then go in reverse declaration order, so the adapter is destroyed after
// the explicitly reset engine and transfer commands.
MainWindow::~MainWindow() {
    engine_.reset();  // closes the session before the adapter and its receiver go
    transfers_.reset();
}

// All three users switch to the given dialogs; the own Qt dialogs stay alive but unused.
void MainWindow::UseFileDialogs(FileDialogs& dialogs) {
    files_->UseDialogs(dialogs);
    setupRunner_->UseLists(dialogs);
    transfers_->UseDialogs(dialogs);
}

void MainWindow::UseSetupDialogRunner(SetupDialogRunner& runner) {
    setup_->UseRunner(runner);
}

void MainWindow::UseTransferHost(TransferHost& host) {
    transfers_->UseHost(host);
}

void MainWindow::BuildMenus() {
    // Indexed by a command row's menu position, so it must hold one entry per Menus() row in table
    // order, including the right-aligned ones.
    std::vector<QMenu*>& menus = menus_;
    // Right-aligned menus go on a second bar placed in the main bar's top-right corner.
    auto* helpBar = new QMenuBar(this);
    for (const MenuRow& row : Menus()) {
        QMenuBar* bar = row.rightAligned ? helpBar : menuBar();
        menus.push_back(bar->addMenu(QString::fromUtf8(row.caption)));
    }
    menuBar()->setCornerWidget(helpBar, Qt::TopRightCorner);
    for (const CommandRow& row : Commands()) {
        // Rows of the other writer kind get neither an action nor a separator.
        if (!InVariant(variant_, row.variants)) continue;
        QMenu* menu = menus[size_t(row.menu)];
        if (row.id == kCmdSeparator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(row.caption));
        action->setObjectName(QStringLiteral("cmd%1").arg(row.id));
        const QString prompt = QString::fromUtf8(row.prompt);
        // The prompt's first line becomes the status-bar tip and its second line, when present,
        // the tooltip.
        action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
        const QString tip = prompt.section(QLatin1Char('\n'), 1, 1);
        if (!tip.isEmpty()) action->setToolTip(tip);
        const int id = row.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        actions_[id] = action;
    }
}

// The toolbar reuses the menu actions, so the enabling done by UpdateActions greys both at once.
// actions_.at throws std::out_of_range unless every tool row's command has a menu action in this
// writer kind.
void MainWindow::BuildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Commands"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(36, 28));
    for (const ToolRow& row : ToolButtons()) {
        if (row.id == kCmdSeparator) {
            bar->addSeparator();
            continue;
        }
        QAction* action = actions_.at(row.id);
        action->setIcon(QIcon(QString::fromLatin1(row.icon)));
        action->setIconText(QString::fromUtf8(row.label.In(language_)));
        bar->addAction(action);
    }
}

void MainWindow::BuildView() {
    auto* view = new QWidget(this);
    ui_->setupUi(view);
    setCentralWidget(view);
    ui_->progressStrip->setRange(0, 100);
    ui_->progressStrip->setPosition(0);
    ui_->traceBox->setFocusPolicy(Qt::ClickFocus);
    trace_ = new TraceBuffer(ui_->traceBox);
    // Value fields get room for their longest texts (32-character file names, a clock with its
    // multiplier and "On Target") up front and never grow: the window has a fixed size.
    const int valueWidth = fontMetrics().horizontalAdvance(QString(30, QLatin1Char('n'))) + 8;
    for (QLabel* value : view->findChildren<QLabel*>()) {
        if (!value->objectName().endsWith(QLatin1String("Value"))) continue;
        value->setFixedWidth(valueWidth);
    }
    ui_->statusLine->setFixedWidth(valueWidth);
    // Room for a progress line with its elapsed time.
    ui_->traceBox->setMinimumWidth(fontMetrics().horizontalAdvance(QString(54, QLatin1Char('n'))));

    // The single writer's window has no serial-number group and no socket row; its first
    // set-up row names the supply voltage.
    ui_->serialGroup->setVisible(variant_.gang);
    ui_->socketGroup->setVisible(variant_.sockets > 0);
    if (!variant_.gang) ui_->setNumberLabel->setText(QStringLiteral("Supply voltage"));
    // Bounded by both the variant's socket count and the 8-slot array; cells are numbered from 1
    // while sockets_ is indexed from 0, and the unused slots stay null.
    for (uint32_t i = 0; i < variant_.sockets && i < sockets_.size(); ++i) {
        sockets_[i] = new SocketCell(int(i + 1), SocketCell::kCells, ui_->socketGroup);
        ui_->socketRow->addWidget(sockets_[i]);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Sizing and opening happen on the first show only; later shows after a hide or restore do
    // nothing more.
    if (shown_) return;
    shown_ = true;
    // The window has a fixed size: the layout's, so no text is clipped at any font or scale.
    setFixedSize(sizeHint());
    // Deferred with a zero-delay timer so the session opens from the event loop after the show
    // event returns.
    if (options_.openSession) QTimer::singleShot(0, this, [this] { OpenSession(); });
}

void MainWindow::OpenSession() {
    engine_->Open(adapter_.get(), options_.writerName);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close that follows a confirmed one is accepted without asking again.
    if (closing_) {
        event->accept();
        return;
    }
    if (!boxes_->Confirm(BoxIcon::Warning, variant_.product,
                         TextOf(ShellText::QuitQuestion, language_))) {
        event->ignore();
        return;
    }
    closing_ = true;
    engine_->Close();
    event->accept();
}

// The device, file and transfer tables are searched in that order and the first row with the
// number wins; the fixed commands follow, and any other number only shows the "not available" box.
void MainWindow::RunCommand(int id) {
    for (const DeviceCommand& command : kDeviceCommands) {
        if (command.id == id) {
            engine_->Send(command.request);
            return;
        }
    }
    for (const FileCommand& command : kFileCommands) {
        if (command.id == id) {
            ((*files_).*command.run)();
            return;
        }
    }
    for (const TransferCommand& command : kTransferCommands) {
        if (command.id == id) {
            ((*transfers_).*command.run)();
            return;
        }
    }
    if (id == kCmdSetup) {
        setup_->Start();
    } else if (id == kCmdQuit) {
        close();
    } else if (id == kCmdAbout) {
        ShowAbout();
    } else if (id == kCmdReconnect) {
        Reconnect();
    } else if (id == kCmdSerialEpv && variant_.gang) {
        RunSerialSettings(this, *engine_, language_, *boxes_);
    } else if (id == kCmdSerialEpv) {
        RunSingleSerialEpv(this, *engine_, variant_, language_, static_cast<ShellView&>(*this),
                           *boxes_);
    } else {
        boxes_->Show(BoxIcon::Information, variant_.product,
                     TextOf(ShellText::NotAvailable, language_));
    }
}

void MainWindow::Reconnect() {
    // Order: close the old session, drop its queued notifications for the receiver, then open
    // again.
    engine_->CloseForReconnect();
    // Notifications of the closed session still queued would be answered from the new one.
    QCoreApplication::removePostedEvents(receiver_, NotifyEvent::EventType());
    OpenSession();
}

void MainWindow::ShowAbout() {
    AboutBox box(variant_, engine_->About(), this);
    box.exec();
}

void MainWindow::UpdateActions() {
    // A link that needs a firmware update counts as no link for every rule except Firmware, which
    // only needs the link and an idle writer, so an update can still be run.
    const bool hasLink = !state_.linkLost && !state_.updateRequired;
    for (const auto& [id, action] : actions_) {
        const CommandRow* row = FindCommand(id);
        if (!row) continue;
        bool enabled = true;
        switch (row->rule) {
            case EnableRule::Always:
                enabled = true;
                break;
            case EnableRule::Writer:
                enabled = hasLink && state_.idle;
                break;
            case EnableRule::Device:
                enabled = hasLink && state_.idle && state_.deviceReady;
                break;
            case EnableRule::Reconnect:
                enabled = state_.linkLost;
                break;
            case EnableRule::Verify:
                enabled = hasLink && state_.idle && state_.deviceReady && state_.verifyAllowed;
                break;
            case EnableRule::Firmware:
                enabled = !state_.linkLost && state_.idle;
                break;
            case EnableRule::Read:
                enabled = hasLink && state_.idle && state_.readOffered;
                break;
            case EnableRule::Stored:
                enabled = hasLink && state_.idle && state_.settingsStored;
                break;
        }
        // Entries that wait for their set-up stay grey, as stored.
        if (row->initiallyGrey && row->rule != EnableRule::Reconnect &&
            row->rule != EnableRule::Verify && row->rule != EnableRule::Read) {
            enabled = false;
        }
        action->setEnabled(enabled);
    }
    ui_->serialCheck->setEnabled(hasLink && state_.idle && state_.deviceReady);
    // The file, programmer and device menus: greyed while a command that greys them runs; the
    // device menu opens only when a default setting and an image were known at the last end.
    for (size_t i = 0; i < menus_.size() && i < kGatedMenus; ++i) {
        const bool deviceMenu = i == kGatedMenus - 1;
        menus_[i]->menuAction()->setEnabled(!state_.menusGreyed &&
                                            (!deviceMenu || state_.deviceMenu));
    }
    // The busy cursor tracks state_.idle.
    if (state_.idle) {
        unsetCursor();
    } else {
        setCursor(Qt::BusyCursor);
    }
}

// Null for separators, for commands of the other writer kind and for unknown numbers.
QAction* MainWindow::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

SocketCell* MainWindow::socket(int index) const {
    // Null outside 0..7 and for the slots beyond the variant's socket count; ShowSocketCell and
    // ShowSocketPicture then do nothing.
    return index >= 0 && index < int(sockets_.size()) ? sockets_[size_t(index)] : nullptr;
}

QString MainWindow::traceText() const {
    return trace_->Text();
}

QString MainWindow::statusLine() const {
    return ui_->statusLine->text();
}

void MainWindow::AppendTrace(const std::string& line) {
    trace_->Append(Text(line));
}

void MainWindow::ClearTrace() {
    trace_->Clear();
}

void MainWindow::ShowStatusLine(const std::string& text) {
    ui_->statusLine->setText(Text(text));
}

void MainWindow::ShowProgress(int percent) {
    ui_->progressStrip->setPosition(percent);
}

void MainWindow::ShowPanel(const PanelTexts& texts) {
    const std::pair<QLabel*, const std::string*> fields[] = {
        {ui_->setNumberValue, &texts.setNumber},
        {ui_->settingFileValue, &texts.settingFile},
        {ui_->parameterFileValue, &texts.parameterFile},
        {ui_->deviceValue, &texts.device},
        {ui_->oscillatorValue, &texts.oscillator},
        {ui_->modeValue, &texts.mode},
        {ui_->hexNameValue, &texts.hexName},
        {ui_->hexStampValue, &texts.hexStamp},
        {ui_->hexCrcValue, &texts.hexCrc},
    };
    // The nine fields are always overwritten, so an empty text clears its label; method and speed
    // keep their previous texts when the panel has none.
    for (const auto& [label, text] : fields) label->setText(Text(*text));
    if (texts.method) ui_->methodValue->setText(Text(*texts.method));
    if (texts.speed) ui_->speedValue->setText(Text(*texts.speed));
}

void MainWindow::ShowSocketCell(int socket, int cell, const std::string& text) {
    if (SocketCell* target = this->socket(socket)) target->setCell(cell, Text(text));
}

void MainWindow::ShowSocketPicture(int socket, SocketPicture picture) {
    if (SocketCell* target = this->socket(socket)) target->setPicture(picture);
}

void MainWindow::ShowSerialGroup(const SerialGroupTexts& texts) {
    ui_->serialCheck->setChecked(texts.armed);
    ui_->serialAddress->setText(Text(texts.address));
    ui_->serialSize->setText(Text(texts.size));
    ui_->serialData->setText(Text(texts.data));
    ui_->serialAlgorithm->setText(Text(texts.algorithm));
}

void MainWindow::AppendMissingNumbers(const std::string& line) {
    ui_->missingBox->appendPlainText(Text(line));
}

void MainWindow::SetStartTimer(bool armed) {
    if (armed) {
        startTimer_->start();
    } else {
        startTimer_->stop();
    }
}

void MainWindow::StartButtonPoll(bool on) {
    // Started only when inactive, because restarting a running QTimer would push the next poll a
    // full interval away on each call.
    if (on && !pollTimer_->isActive()) pollTimer_->start();
    if (!on) pollTimer_->stop();
}

void MainWindow::ApplyCommandState(const CommandState& state) {
    // Replaces the whole state, then recomputes every enable from it.
    state_ = state;
    UpdateActions();
}

}  // namespace qelshell
