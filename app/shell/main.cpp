// Kestrin and Dovelin: one source, the compile definition picks the writer.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "compiled_variant.h"
#include "main_window.h"
#include "system_language.h"
#include "writer_choice_dialog.h"

namespace {

// Everything below takes the product name, GUI version and gang flag from this one compiled
// variant.
constexpr const qelshell::ShellVariant& kVariant = qelshell::kCompiledVariant;

}  // namespace

int main(int argc, char** argv) {
    // The application object must exist before the parser processes arguments or any dialog or
    // window is created.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kVariant.product));
    QApplication::setApplicationVersion(QString::fromLatin1(kVariant.guiVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("%1: the operator's program of the %2 writer.")
            .arg(QString::fromLatin1(kVariant.product),
                 QString::fromLatin1(kVariant.gang ? "gang" : "single")));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption writer(
        QStringLiteral("writer"),
        QStringLiteral("Use the writer NAME (USB serial number or virtual writer name). Without "
                       "it the only attached writer of this kind is used; when several are "
                       "attached the program asks which one."),
        QStringLiteral("NAME"));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Start with the trace shown."));
    parser.addOption(writer);
    parser.addOption(trace);
    // As QCommandLineParser does, this ends the program for --help, --version and unknown options
    // before any writer is looked for.
    parser.process(app);

    const qelshell::Language language = qelshell::SystemLanguage();
    // Translations are installed before the chooser dialog can appear, so it already shows
    // translated Qt texts.
    qelshell::InstallQtTranslations(language);
    // Several writers of this kind attached and none named: the operator picks one.
    const auto pick = qelshell::PickWriter(
        qelshell::DrivenWriters(), parser.value(writer).toStdString(),
        [&](const std::vector<qelshell::AttachedWriter>& writers) {
            return qelshell::WriterChoiceDialog::Ask(kVariant, language, writers);
        });
    // When PickWriter returns no writer, the program ends with status 0 before any window is
    // created.
    if (!pick) return 0;
    qelshell::WindowOptions options;
    options.writerName = pick->name;
    options.titleSerial = pick->title;
    options.traceOn = parser.isSet(trace);
    // The window receives the chosen writer's name and title and the trace flag; it lives on
    // main's stack until the event loop returns.
    qelshell::MainWindow window(kVariant, language, options);
    window.show();
    // Runs the event loop; its exit code becomes the program's status.
    return QApplication::exec();
}
