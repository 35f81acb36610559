// kestrin-screens / dovelin-screens: the program's own main window and About box, driven like
// an operator would (start, then EPV on the gang writer), photographed into PNG files. Used by
// scripts/screenshots.sh under xvfb-run against writer-sim; message boxes are printed, not shown.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <cstdio>
#include <functional>

#include "about_box.h"
#include "command_table.h"
#include "compiled_variant.h"
#include "file_dialogs.h"
#include "log_history_dialog.h"
#include "main_window.h"
#include "message_boxes.h"
#include "program_file_dialog.h"
#include "serial_commands.h"
#include "serial_epv_dialog.h"
#include "serial_settings_dialog.h"
#include "session_engine.h"
#include "setup_command.h"
#include "setup_dialog.h"
#include "socket_cell.h"
#include "socket_choice.h"
#include "socket_choice_dialog.h"
#include "stored_set_dialog.h"
#include "system_language.h"
#include "transfer_texts.h"

namespace {

// Every gang/single choice in the screenshots reads this one reference, fixed at build time by
// compiled_variant.h, so one source builds both screenshot programs.
constexpr const qelshell::ShellVariant& kVariant = qelshell::kCompiledVariant;

// Message boxes are printed to stderr and counted instead of shown, so a run under xvfb never
// blocks on a box. main exits with 1 when any box was printed, so an unexpected warning fails the
// screenshots.
class PrintedBoxes final : public qelshell::MessageBoxes {
  public:
    void Show(qelshell::BoxIcon, const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        ++shown;
    }
    // Every question is answered yes, so no command stops waiting for an operator.
    bool Confirm(qelshell::BoxIcon, const std::string&, const std::string&) override {
        return true;
    }
    // Counts printed boxes; main and the --files path turn any nonzero count into exit status 1.
    int shown = 0;
};

// Runs the event loop until done() or the time is up.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        // Events are handled in slices of at most 20 ms with a 5 ms pause between checks. The time
        // limit is tested only between slices, so a wait can overrun it by about one slice.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Takes a PNG of a widget and reports the result and size on stderr. Processing events first lets
// pending layout and painting finish before grab().
bool Save(QWidget& widget, const QString& path) {
    if (auto* window = qobject_cast<qelshell::MainWindow*>(&widget)) window->traceText();
    QApplication::processEvents();
    const bool saved = widget.grab().save(path, "PNG");
    std::fprintf(stderr, "%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(path),
                 widget.width(), widget.height());
    return saved;
}

// The dialog's run writes into the main window's status line and progress bar, which are not in
// its picture.
class UnshownView final : public qelshell::ShellView {
  public:
    // Every view call is dropped; the dialog only needs some ShellView to report to.
    void AppendTrace(const std::string&) override {}
    void ClearTrace() override {}
    void ShowStatusLine(const std::string&) override {}
    void ShowProgress(int) override {}
    void ShowPanel(const qelshell::PanelTexts&) override {}
    void ShowSocketCell(int, int, const std::string&) override {}
    void ShowSocketPicture(int, qelshell::SocketPicture) override {}
    void ApplyCommandState(const qelshell::CommandState&) override {}
    void SetStartTimer(bool) override {}
    void StartButtonPoll(bool) override {}
};

// Both serial dialogs must have children with these object names, because the findChild results
// are used without a check. sizeIndex is a position in the size list, not a byte count.
void Enter(QDialog& dialog, const QString& address, int sizeIndex, const QString& data) {
    dialog.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(address);
    dialog.findChild<QComboBox*>(QStringLiteral("sizeList"))->setCurrentIndex(sizeIndex);
    dialog.findChild<QLineEdit*>(QStringLiteral("dataEdit"))->setText(data);
}

// Gang: the settings dialog as the operator fills it, then the window after the serial-number
// EPV it armed. Single: the serial-number EPV dialog after one run (the value counted on).
bool SerialShots(qelshell::MainWindow& window, const QString& base, PrintedBoxes& boxes) {
    auto& engine = window.engine();
    // Three below the writer's address limit, written as lowercase hex without a prefix: a limit
    // of 0x1000 gives "ffd".
    const QString address = QString::number(qelshell::SerialAddressLimit(engine) - 3, 16);
    const qelshell::Language language = qelshell::SystemLanguage();
    if (!kVariant.gang) {
        UnshownView unshown;
        qelshell::SerialEpvDialog dialog(engine.Session(), qelshell::SerialAddressLimit(engine),
                                         kVariant.product, language, unshown, boxes, &window);
        // The dialog is shown before its fields are filled and OK is clicked, so the picture shows
        // a laid-out window with the entered values.
        dialog.show();
        Enter(dialog, address, 2, QStringLiteral("1000"));
        dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        // The run the OK click started may take up to 60 s; the picture is taken only after
        // running() turns false, so it shows the value after one run.
        if (!WaitFor([&] { return !dialog.running(); }, 60000)) return false;
        const bool saved = Save(dialog, base + QStringLiteral("-serial.png"));
        dialog.reject();
        return saved;
    }
    qelshell::SerialSettingsDialog dialog(
        engine.Serial().Settings(), qelshell::SerialAddressLimit(engine), language, boxes, &window);
    dialog.show();
    Enter(dialog, address, 2, QStringLiteral("1000"));
    // Taken before accept(), while the dialog is still on screen with the operator's entries.
    bool ok = Save(dialog, base + QStringLiteral("-serial.png"));
    dialog.accept();
    // Only an accepted dialog's settings are armed; otherwise the gang serial shots fail without
    // running the EPV.
    if (dialog.result() != QDialog::Accepted) return false;
    engine.ArmSerial(dialog.settings());
    window.action(qelshell::kCmdEpv)->trigger();
    // The first wait proves within 2 s that the trigger started an operation; without it, an
    // engine still idle before the EPV began would pass the second wait at once and the picture
    // would show the window before the run.
    if (!WaitFor([&] { return !engine.State().idle; }, 2000) ||
        !WaitFor([&] { return engine.State().idle; }, 60000)) {
        std::fprintf(stderr, "the serial-number EPV did not end; trace:\n%s\n",
                     qPrintable(window.traceText()));
        return false;
    }
    // Save stands first in the && so the window is photographed even when the dialog picture
    // failed.
    return Save(window, base + QStringLiteral("-serial-epv.png")) && ok;
}

// Answers "ｾﾚｸﾄ" with nothing: the screenshots open stored settings directly.
class NoLists final : public qelshell::FileDialogs {
  public:
    std::optional<std::string> OpenFile(const qelshell::FileChoice&) override { return {}; }
    std::optional<std::string> SaveFile(const qelshell::FileChoice&) override { return {}; }
    std::optional<qelshell::StoredSetResult> StoredSets(const qelshell::StoredSetInputs&) override {
        return {};
    }
    bool LogHistory(const qel::commands::LogHistory&) override { return false; }
};

// The setup dialog on the stored setting of `slot`, as the Setup command opens it, photographed
// once the writer's setting and parameter file have filled it; the session is left as it was.
bool SaveSetupDialog(qelshell::MainWindow& window, PrintedBoxes& boxes, unsigned slot,
                     const QString& path) {
    SessionBlock* session = window.engine().Session();
    if (!session) return false;
    // The snapshot is taken before the slot is written into the session, so RestoreSnapshot
    // afterwards undoes that change.
    const qelshell::SetupSnapshot snapshot = qelshell::TakeSnapshot(*session);
    // These two fields make the session hold a default setting in slot, which the dialog then
    // loads from the writer.
    session->DefaultSetNumber = slot;
    session->DefaultSetPresent = 1;
    NoLists lists;
    qelshell::SetupDialogInputs inputs;
    inputs.variant = &kVariant;
    inputs.language = qelshell::SystemLanguage();
    inputs.session = session;
    inputs.settingPresent = true;
    qelshell::SetupDialog dialog(inputs, boxes, lists, &window);
    dialog.show();
    // Loading reads the setting and parameter file from the writer, so this waits up to 15 s; a
    // dialog that never loads is not photographed.
    const bool filled = WaitFor([&] { return dialog.flow().Loaded(); }, 15000);
    if (!filled) std::fprintf(stderr, "the setup dialog was not filled from slot %u\n", slot);
    const bool saved = filled && Save(dialog, path);
    // The flow is cancelled and the session restored on both paths, whether or not the picture was
    // taken.
    dialog.flow().Cancel();
    qelshell::RestoreSnapshot(*session, snapshot);
    return saved;
}

// The file commands' dialogs photographed as the commands open them, then cancelled.
class PhotographedDialogs final : public qelshell::FileDialogs {
  public:
    PhotographedDialogs(QWidget* window, PrintedBoxes& boxes, QString base)
        : window_(window), boxes_(boxes), base_(std::move(base)) {}
    // Both file questions are declined, so a command that asks for a path ends without one.
    std::optional<std::string> OpenFile(const qelshell::FileChoice&) override { return {}; }
    std::optional<std::string> SaveFile(const qelshell::FileChoice&) override { return {}; }
    std::optional<qelshell::StoredSetResult> StoredSets(
        const qelshell::StoredSetInputs& inputs) override {
        // The real stored-setting dialog is built from the inputs the command passed, so the
        // picture shows what the writer reported. Returning nothing makes the upload end without a
        // choice.
        qelshell::StoredSetDialog dialog(inputs, qelshell::SystemLanguage(), boxes_, window_);
        dialog.show();
        saved = Save(dialog, base_ + QStringLiteral("-sets.png"));
        // done is set even when the save failed, so FileShots stops waiting; saved carries the
        // outcome.
        done = true;
        return {};
    }
    bool LogHistory(const qel::commands::LogHistory& log) override {
        // The log the command fetched is shown as the real dialog would show it. Returning false
        // reports that nothing came of it.
        qelshell::LogHistoryDialog dialog(log, qelshell::SystemLanguage(), boxes_, kVariant.product,
                                          window_);
        dialog.show();
        saved = Save(dialog, base_ + QStringLiteral("-log.png"));
        done = true;
        return false;
    }
    // Set by whichever callback the command reaches, and read by FileShots.
    bool done = false;
    bool saved = false;

  private:
    QWidget* window_;
    PrintedBoxes& boxes_;
    QString base_;
};

// Gang: the stored-setting list as the setting file upload opens it. Single: the log history
// dialog with what the writer counted.
bool FileShots(qelshell::MainWindow& window, const QString& base, PrintedBoxes& boxes) {
    PhotographedDialogs dialogs(&window, boxes, base);
    // From here on the window's file commands ask dialogs. dialogs lives in this stack frame, and
    // main returns right after FileShots, so the window does not outlive it in use.
    window.UseFileDialogs(dialogs);
    // The gang build photographs the stored-setting list through the upload command, and the
    // single build photographs the log history.
    window.action(kVariant.gang ? qelshell::kCmdSetUpload : qelshell::kCmdLogHistory)->trigger();
    if (!WaitFor([&] { return dialogs.done; }, 30000)) {
        std::fprintf(stderr, "the file command opened no dialog; trace:\n%s\n",
                     qPrintable(window.traceText()));
        return false;
    }
    // After the dialog is declined the command is given time to finish. This wait's result is
    // ignored: only whether the picture was saved decides the outcome.
    WaitFor([&] { return window.engine().State().idle; }, 30000);
    return dialogs.saved;
}

// The program-file chooser with its security box, in the demo image's folder; gang: the socket
// choice for reading as the writer's fitted sockets offer it, two of them ticked.
bool TransferShots(qelshell::MainWindow& window, const QString& base) {
    const qelshell::Language language = qelshell::SystemLanguage();
    qelshell::ProgramFileDialog chooser(qelshell::ProgramFileFilters(language), &window);
    // QEL_DEMO_DIR is a compile-time path to the demo image's folder.
    chooser.setDirectory(QStringLiteral(QEL_DEMO_DIR));
    chooser.show();
    // A predicate that never holds turns WaitFor into a plain 800 ms event pump.
    WaitFor([] { return false; }, 800);  // the folder listing fills in
    bool ok = Save(chooser, base + QStringLiteral("-program-file.png"));
    chooser.close();
    // The single build has no socket choice, so it stops after the chooser.
    if (!kVariant.gang) return ok;
    qelshell::SocketChoiceDialog sockets(
        qelshell::OfferedSockets(*window.engine().Session(), QelSOCKETS), &window);
    sockets.box(1)->setChecked(true);
    sockets.box(4)->setChecked(true);
    sockets.show();
    ok = Save(sockets, base + QStringLiteral("-read-sockets.png")) && ok;
    sockets.close();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Started before QApplication, so the reported time includes Qt's own start-up.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    qelshell::InstallQtTranslations(qelshell::SystemLanguage());
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption writer(QStringLiteral("writer"), QStringLiteral("writer name"),
                                    QStringLiteral("NAME"));
    const QCommandLineOption prefix(QStringLiteral("prefix"),
                                    QStringLiteral("output path without the suffix"),
                                    QStringLiteral("PATH"));
    const QCommandLineOption epv(QStringLiteral("epv"), QStringLiteral("run an EPV first"));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("photograph the serial-number dialog (gang: "
                                                   "then the window after a serial-number EPV)"));
    const QCommandLineOption setup(QStringLiteral("setup"),
                                   QStringLiteral("photograph the setup dialog on stored settings "
                                                  "(slot=name, comma separated)"),
                                   QStringLiteral("SLOTS"));
    const QCommandLineOption files(
        QStringLiteral("files"),
        QStringLiteral(
            "photograph only the stored-setting list (gang) or the log history (single)"));
    const QCommandLineOption transfers(
        QStringLiteral("transfers"),
        QStringLiteral("photograph the program-file chooser and (gang) the socket choice"));
    parser.addOptions({writer, prefix, epv, serial, setup, files, transfers});
    parser.process(app);

    PrintedBoxes boxes;
    qelshell::WindowOptions options;
    options.writerName = parser.value(writer).toStdString();
    // Trace is switched on so that the failure messages below can print what the writer exchanged.
    options.traceOn = true;
    qelshell::MainWindow window(kVariant, qelshell::SystemLanguage(), options, &boxes);
    window.show();
    auto& engine = window.engine();
    // The window runs the start command on its own; success needs both an idle engine and a ready
    // device within 15 s.
    if (!WaitFor([&] { return engine.State().idle && engine.State().deviceReady; }, 15000)) {
        std::fprintf(stderr, "the start command did not end with a ready writer; trace:\n%s\n",
                     qPrintable(window.traceText()));
        // The extra session fields help tell a missing default setting or image from a link that
        // never came up.
        if (SessionBlock* block = engine.Session()) {
            std::fprintf(stderr, "idle %d, ready %d, default setting %u, image CRC %08X\n",
                         engine.State().idle, engine.State().deviceReady, block->DefaultSetPresent,
                         block->ImageCrc);
        }
        return 1;
    }
    std::fprintf(stderr, "set-up panel filled %lld ms after the program started\n",
                 static_cast<long long>(sinceStart.elapsed()));
    if (parser.isSet(epv)) {
        window.action(qelshell::kCmdEpv)->trigger();
        // The same two-step wait as in SerialShots: first see the EPV start within 2 s, then see
        // it end within 60 s.
        if (!WaitFor([&] { return !engine.State().idle; }, 2000) ||
            !WaitFor([&] { return engine.State().idle; }, 60000)) {
            std::fprintf(stderr, "the EPV did not end; trace:\n%s\n",
                         qPrintable(window.traceText()));
            return 1;
        }
    }
    const QString base = parser.value(prefix);
    // With --files only the file dialog is photographed and every other picture is skipped. The
    // exit status is 0 only if that picture was saved and no message box was printed.
    if (parser.isSet(files)) return FileShots(window, base, boxes) && boxes.shown == 0 ? 0 : 1;
    // The main window is photographed before the optional shots, so it never shows a serial-number
    // EPV run.
    bool ok = Save(window, base + QStringLiteral(".png"));
    qelshell::AboutBox about(kVariant, engine.About(), &window);
    about.show();
    ok = Save(about, base + QStringLiteral("-about.png")) && ok;
    about.close();
    if (parser.isSet(serial)) ok = SerialShots(window, base, boxes) && ok;
    if (parser.isSet(transfers)) ok = TransferShots(window, base) && ok;
    // Each entry reads slot=name: "--setup 3=first,5=second" writes base-setup-first.png from slot
    // 3 and base-setup-second.png from slot 5. A slot that is not a number reads as 0.
    for (const QString& entry : parser.value(setup).split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split('=');
        // An entry without exactly one '=' fails the run without a picture. ok comes last, so
        // every later entry is still tried.
        ok =
            parts.size() == 2 &&
            SaveSetupDialog(window, boxes, parts[0].toUInt(),
                            base + QStringLiteral("-setup-") + parts[1] + QStringLiteral(".png")) &&
            ok;
    }
    // A printed message box fails the run even when every picture was written.
    return ok && boxes.shown == 0 ? 0 : 1;
}
