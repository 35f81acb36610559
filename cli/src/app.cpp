#include "app.h"

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "commands/serial_numbers.h"
#include "devctl/qel.h"
#include "interrupt.h"
#include "qel_version.h"
#include "standard_streams.h"
#include "ui_texts.h"
#include "writer_choice.h"

namespace qelcli {
namespace {

struct GlobalOptions {
    std::vector<std::string> writers;
    bool all = false;
    bool json = false;
    std::string lang;
    unsigned timeoutSeconds = 30;
    std::string log;
};

// What the parsed command line asks for; run once the reporter exists.
using Action = std::function<ExitCode(Context&)>;

// The parser's own text, except where it misleads: a mistyped command name is left over as an
// extra argument, and the parser then only says that a command is missing.
std::string UsageProblem(const CLI::App& app, const CLI::ParseError& error) {
    std::string text = error.what();
    const CLI::App* level = &app;
    std::string path;
    while (!level->get_subcommands().empty()) {
        level = level->get_subcommands().front();
        path += (path.empty() ? "" : " ") + level->get_name();
    }
    std::vector<std::string> extras = level->remaining();
    if (extras.empty()) extras = app.remaining();
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && !extras.empty() &&
        !extras.front().empty() && extras.front().front() != '-') {
        text = "'" + extras.front() + "' is not a command" +
               (path.empty() ? std::string() : " of '" + path + "'");
    }
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

// An empty value would mean "not given": a script's unset variable (--log "$LOG") would then
// run without its log, or on whichever writer is attached, and nobody would be told.
std::string RefuseEmpty(std::string& value) {
    return value.empty() ? "an empty value names nothing" : "";
}

void AddGlobals(CLI::App& app, GlobalOptions& globals) {
    // First: the options are taken in this order, so a fault in a later one is already told
    // in JSON wherever --json stands on the command line.
    app.add_flag("--json", globals.json, "one JSON object per line for every event");
    app.add_option(
           "--writer", globals.writers,
           "writer to use: its name (see 'list') or serial number; needed when several "
           "are attached; given more than once, a device command or a command that stores a "
           "file runs on each at once")
        ->type_name("NAME")
        ->check(CLI::Validator(RefuseEmpty, ""));
    app.add_flag("--all", globals.all,
                 "run the device command, or the command that stores a file, on every attached "
                 "writer of this kind at once");
    app.add_option("--log", globals.log,
                   "append one JSON line per target result (device commands, read) to FILE "
                   "(the line's results log)")
        ->type_name("FILE")
        ->check(CLI::Validator(RefuseEmpty, ""));
    app.add_option("--lang", globals.lang, "language of the texts: en or ja (default: locale)")
        ->check(CLI::IsMember({"en", "ja"}));
    // The library itself waits up to 5 s for each answer and cannot be interrupted in that wait:
    // a shorter limit could not be kept, and would name a time that is not the real one.
    app.add_option("--timeout", globals.timeoutSeconds,
                   "seconds without any answer after which a command ends with exit code 3 "
                   "(5 to 3600: the writer's own answer time is 5 s)")
        ->check(CLI::Range(5u, 3600u))
        ->capture_default_str();
}

// "kestrin-cli 1.0.0" and the library it runs on, with its interface version shown as the About
// box shows it (115 -> V1.15).
std::string VersionText(const CliVariant& variant) {
    const std::string digits = std::to_string(QelGetVersion());
    const std::string library =
        digits.size() < 2 ? digits : "V" + digits.substr(0, 1) + "." + digits.substr(1);
    return std::string(variant.program) + " " + qel::kProgramVersion +
           "\nlibrary: " + (variant.gang ? "libtarrow " : "libostrel ") + library;
}

CLI::App* Sub(CLI::App& parent, const char* name, const char* help) {
    CLI::App* sub = parent.add_subcommand(name, help);
    sub->fallthrough();
    return sub;
}

void AddDeviceCommands(CLI::App& app, Action& action, DeviceOptions& device,
                       std::optional<DeviceCommand>& chosen) {
    struct Row {
        const char* name;
        DeviceCommand command;
        const char* help;
    };
    static constexpr Row kRows[] = {
        {"blank", DeviceCommand::kBlank, "blank check"},
        {"erase", DeviceCommand::kErase, "erase"},
        {"program", DeviceCommand::kProgram, "program the stored image"},
        {"verify", DeviceCommand::kVerify, "verify against the stored image"},
        {"epv", DeviceCommand::kEpv,
         "erase, program and verify (with --serial: serial-number EPV)"},
        {"security", DeviceCommand::kSecurity, "set the security flags"},
        {"device-checksum", DeviceCommand::kChecksum, "read the targets' checksums"},
        {"signature", DeviceCommand::kSignature, "read the targets' signatures"},
    };
    for (const Row& row : kRows) {
        CLI::App* sub = Sub(app, row.name, row.help);
        sub->add_option("--sockets", device.sockets, "sockets to follow: all, or e.g. 1,3,5-8")
            ->capture_default_str();
        if (row.command == DeviceCommand::kEpv)
            sub->add_option("--serial", device.serial,
                            "serial-number EPV: ADDR:SIZE:START[:down] (hexadecimal address and "
                            "start, size in bytes)");
        const DeviceCommand command = row.command;
        sub->callback([&action, &device, &chosen, command] {
            chosen = command;
            action = [&device, command](Context& c) {
                return RunDeviceCommand(c, command, device);
            };
        });
    }
}

std::string OneWriter(const GlobalOptions& globals) {
    return globals.writers.size() == 1 ? globals.writers.front() : std::string();
}

// Serial numbers for every socket of every writer must fit in their size without wrapping.
bool SerialFitsWriters(const std::string& text, const CliVariant& variant, size_t writers) {
    auto parsed = qel::commands::ParseSerialPlan(text, variant.serialSizes);
    const auto* plan = std::get_if<qel::commands::SerialPlan>(&parsed);
    if (!plan) return true;  // each writer reports the faulty plan itself
    const uint64_t mask = plan->size >= 8 ? ~0ull : (1ull << (8 * plan->size)) - 1;
    const uint64_t room = plan->down ? plan->start : mask - plan->start;
    return uint64_t(writers) * variant.sockets - 1 <= room;
}

// Besides the device commands, the commands that store the same file in every writer run on
// several writers: a line brings its writers to the same files in one step. Commands that write
// files on the PC or change a writer's firmware stay one writer at a time.
bool RunsOnSeveralWriters(const std::string& name) {
    static const char* const kStoreCommands[] = {"image download", "prm register", "set send",
                                                 "set delete", "set default"};
    return std::find(std::begin(kStoreCommands), std::end(kStoreCommands), name) !=
           std::end(kStoreCommands);
}

// "image download" for `kestrin-cli image download FILE`.
std::string CommandPath(const CLI::App& app) {
    std::string path;
    for (const CLI::App* sub = &app; !sub->get_subcommands().empty();) {
        sub = sub->get_subcommands().front();
        path += (path.empty() ? "" : " ") + sub->get_name();
    }
    return path;
}

// --all or several --writer: the writers, each once, then the command on all of them.
ExitCode RunSeveral(Context& context, const GlobalOptions& globals, const std::string& name,
                    std::optional<DeviceCommand> command, const DeviceOptions& device,
                    const Action& action) {
    if (!command && !RunsOnSeveralWriters(name))
        return EndWithFailure(context, name, ExitCode::kBadInput,
                              Say(Text::kSeveralWritersDeviceOnly, context.language, {name}));
    const std::vector<WriterEntry> attached = ListWriters();
    std::vector<WriterEntry> writers;
    if (globals.all) {
        for (const WriterEntry& entry : attached)
            if (entry.usable) writers.push_back(entry);
        if (writers.size() <= 1) {
            // Nothing to share out: one writer (or the reason there is none) as for --writer.
            context.writer = writers.empty() ? std::string() : writers.front().name;
            return action(context);
        }
    }
    for (const std::string& wanted : globals.writers) {
        auto choice = ChooseWriter(attached, wanted, context.variant, context.language);
        if (auto* fault = std::get_if<ChoiceFault>(&choice))
            return EndWithFailure(context, name, fault->exit, fault->text);
        const WriterEntry& entry = std::get<WriterEntry>(choice);
        // One writer may be named before it is listed; with several, every one must be there
        // before any of them starts, or the others would run without it.
        const bool listed = std::any_of(attached.begin(), attached.end(), [&](const auto& a) {
            return a.usable && a.libraryName == entry.libraryName;
        });
        if (!listed)
            return EndWithFailure(context, name, ExitCode::kBadInput,
                                  Say(Text::kWriterUnknown, context.language,
                                      {context.variant.product, wanted, context.variant.program}));
        for (const WriterEntry& taken : writers)
            if (taken.libraryName == entry.libraryName)
                return EndWithFailure(context, name, ExitCode::kBadInput,
                                      Say(Text::kWriterNamedTwice, context.language, {wanted}));
        if (!globals.all) writers.push_back(entry);
    }
    if (device.serial && !SerialFitsWriters(*device.serial, context.variant, writers.size()))
        return EndWithFailure(
            context, name, ExitCode::kBadInput,
            Say(Text::kSerialWrapsAcrossWriters, context.language,
                {*device.serial, std::to_string(writers.size() * context.variant.sockets),
                 std::to_string(writers.size())}));
    if (!command)
        return RunOnWriters(context, writers, [&](Context& own, size_t) { return action(own); });
    return RunOnWriters(context, writers, [&](Context& own, size_t index) {
        DeviceOptions mine = device;
        mine.serialOffset = unsigned(index) * context.variant.sockets;
        return RunDeviceCommand(own, *command, mine);
    });
}

int RunCommandLine(const CliVariant& variant, GlobalOptions& globals, int argc, char** argv) {
    // A reader that goes away (`| head`) must not kill the program in the middle of a writer
    // operation: the operation runs to its end and the exit code still tells.
    ::signal(SIGPIPE, SIG_IGN);
    CatchInterrupts();
    Action action;
    // Named, so that the parser's usage lines say the program's name, not the path it was
    // started by.
    CLI::App app{std::string(variant.program) + ": command line of the " +
                     std::string(variant.product) + " writer",
                 std::string(variant.program)};
    app.require_subcommand(1);
    app.set_version_flag(
        "--version", [&variant] { return VersionText(variant); },
        "show the program's and the library's versions and exit");
    app.footer(
        "Exit codes: 0 every targeted socket OK; 1 a target failed on some socket; 2 the writer "
        "refused or reported a storage error; 3 link or USB failure, or no answer in time; 4 bad "
        "usage or bad input file.");
    AddGlobals(app, globals);

    Sub(app, "list", "list the attached writers")->callback([&] { action = RunList; });
    Sub(app, "info", "writer identification, versions, stored files and image")->callback([&] {
        action = RunInfo;
    });

    std::string file, out, prm, setup, templateFile;
    bool flag = false, makeDefault = false;
    unsigned slot = 0;

    CLI::App* image = Sub(app, "image", "program images");
    image->require_subcommand(1);
    CLI::App* inspect = Sub(*image, "inspect", "load an image file and show its range and sums");
    inspect->add_option("FILE", file, "Intel HEX or S-record file")->required();
    inspect->callback([&] { action = [&](Context& c) { return RunImageInspect(c, file); }; });
    CLI::App* download = Sub(*image, "download", "store an image in the writer");
    download->add_option("FILE", file, "Intel HEX or S-record file")->required();
    download->add_flag("--security", flag, "mark the image with the security option");
    download->callback(
        [&] { action = [&](Context& c) { return RunImageDownload(c, file, flag); }; });
    CLI::App* upload = Sub(*image, "upload", "fetch the stored image into an S-record file");
    upload->add_option("OUT", out, "S-record file to write")->required();
    upload->callback([&] { action = [&](Context& c) { return RunImageUpload(c, out); }; });

    Sub(app, "checksum", "checksum and CRC sums of the stored image")->callback([&] {
        action = RunChecksum;
    });

    CLI::App* prmCommand = Sub(app, "prm", "parameter files");
    prmCommand->require_subcommand(1);
    CLI::App* reg = Sub(*prmCommand, "register", "register a parameter file in the writer");
    reg->add_option("FILE", file, ".prs parameter file")->required();
    reg->add_flag("--force", flag, "send it even when its number is registered already");
    reg->callback([&] { action = [&](Context& c) { return RunPrmRegister(c, file, flag); }; });

    CLI::App* set = Sub(app, "set", "setting files and slots");
    set->require_subcommand(1);
    CLI::App* build = Sub(*set, "build", "build a setting file from a parameter file and a set-up");
    build->add_option("--prm", prm, ".prs parameter file")->required();
    build->add_option("--setup", setup, "set-up described in JSON")->required();
    build->add_option("-o,--out", out, "setting file to write")->required();
    build->callback([&] { action = [&](Context& c) { return RunSetBuild(c, prm, setup, out); }; });
    CLI::App* send = Sub(*set, "send", "store a setting file in a slot");
    send->add_option("FILE", file, ".set setting file")->required();
    send->add_option("--slot", slot, "slot 1..8")->required()->check(CLI::Range(1u, 8u));
    send->add_flag("--default", makeDefault, "make the slot the default afterwards");
    send->callback(
        [&] { action = [&](Context& c) { return RunSetSend(c, file, slot, makeDefault); }; });
    CLI::App* fetch = Sub(*set, "fetch", "fetch the setting file of a slot");
    fetch->add_option("SLOT", slot, "slot 1..8")->required()->check(CLI::Range(1u, 8u));
    fetch->add_option("-o,--out", out, "setting file to write")->required();
    fetch->callback([&] { action = [&](Context& c) { return RunSetFetch(c, slot, out); }; });
    CLI::App* remove = Sub(*set, "delete", "delete the setting file of a slot");
    remove->add_option("SLOT", slot, "slot 1..8")->required()->check(CLI::Range(1u, 8u));
    remove->callback([&] { action = [&](Context& c) { return RunSetDelete(c, slot); }; });
    CLI::App* def = Sub(*set, "default", "make a slot the default");
    def->add_option("SLOT", slot, "slot 1..8")->required()->check(CLI::Range(1u, 8u));
    def->callback([&] { action = [&](Context& c) { return RunSetDefault(c, slot); }; });
    Sub(*set, "list", "the stored parameter files and setting slots")->callback([&] {
        action = RunSetList;
    });

    DeviceOptions device;
    std::optional<DeviceCommand> deviceCommand;
    AddDeviceCommands(app, action, device, deviceCommand);
    std::string readSockets = variant.gang ? "all" : "1";
    CLI::App* read = Sub(app, "read", "read targets back into S-record files");
    read->add_option("--sockets", readSockets, "sockets to read: all, or e.g. 1,3,5-8")
        ->capture_default_str();
    read->add_option("-o,--out", out,
                     variant.gang ? "S-record file; socket N is written to NAME<N>.EXT"
                                  : "S-record file to write")
        ->required();
    read->callback([&] { action = [&](Context& c) { return RunRead(c, readSockets, out); }; });

    CLI::App* firmware = Sub(app, "firmware", "writer firmware");
    firmware->require_subcommand(1);
    CLI::App* update = Sub(*firmware, "update", "update the writer's firmware");
    update->add_option("FILE", file, "firmware file (Intel HEX or S-record)")->required();
    if (variant.gang)
        update->add_flag("--units", flag, "update the socket units instead of the gang writer");
    update
        ->add_option("--template", templateFile,
                     variant.gang ? "template firmware sent first when the units are at 2.03 or "
                                    "older and the image is larger than 0xE000 bytes"
                                  : "template firmware sent first when the writer is at 2.03 or "
                                    "older and the image is larger than 0xE000 bytes")
        ->type_name("FILE");
    update->callback([&] {
        action = [&](Context& c) { return RunFirmwareUpdate(c, file, flag, templateFile); };
    });

    if (!variant.gang) {
        CLI::App* log = Sub(app, "log", "the writer's OK / NG log");
        log->require_subcommand(1);
        Sub(*log, "show", "OK and NG counts and the NG history")->callback([&] {
            action = RunLogShow;
        });
        Sub(*log, "clear", "clear the OK and NG counts")->callback([&] { action = RunLogClear; });
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // The option may be the faulty one: fall back to the locale.
        const Language language = ParseLanguage(globals.lang).value_or(LanguageFromEnvironment());
        const std::string hint = Say(Text::kUsageHint, language, {variant.program});
        const std::string problem = UsageProblem(app, e);
        if (globals.json) {
            auto reporter = MakeJsonReporter();
            Context context{variant, language, *reporter, OneWriter(globals),
                            std::chrono::seconds(globals.timeoutSeconds)};
            return ToInt(
                EndWithFailure(context, "usage", ExitCode::kBadInput, problem + ". " + hint));
        }
        std::cerr << app.get_name() << ": " << problem << "\n" << hint << "\n";
        return ToInt(ExitCode::kBadInput);
    }

    const Language language = ParseLanguage(globals.lang).value_or(LanguageFromEnvironment());
    auto reporter = globals.json ? MakeJsonReporter()
                                 : MakeHumanReporter(language, ::isatty(STDOUT_FILENO) == 1);
    Context context{variant, language, *reporter, OneWriter(globals),
                    std::chrono::seconds(globals.timeoutSeconds)};
    // A log that cannot take lines is found out before any target is touched; the result names
    // the command that was refused, as every result does.
    std::unique_ptr<ResultLog> log;
    if (!globals.log.empty()) {
        auto opened = ResultLog::Open(globals.log);
        if (auto* reason = std::get_if<std::string>(&opened))
            return ToInt(EndWithFailure(context, CommandPath(app), ExitCode::kBadInput,
                                        Say(Text::kCannotWrite, language, {globals.log, *reason})));
        log = std::move(std::get<std::unique_ptr<ResultLog>>(opened));
        context.log = log.get();
    }
    if (globals.all || globals.writers.size() > 1) {
        return ToInt(RunSeveral(context, globals, CommandPath(app), deviceCommand, device, action));
    }
    return ToInt(action(context));
}

}  // namespace

int RunApp(const CliVariant& variant, int argc, char** argv) {
    // Before anything opens a file: a closed descriptor 1 would otherwise be the writer link.
    if (!ReopenClosedStandardDescriptors()) return ToInt(ExitCode::kBadInput);
    GlobalOptions globals;
    const int exit = RunCommandLine(variant, globals, argc, argv);
    if (StandardOutputIntact()) return exit;
    // The results never reached their reader: a success must not be claimed.
    const Language language = ParseLanguage(globals.lang).value_or(LanguageFromEnvironment());
    std::fprintf(stderr, "%.*s: %s\n", int(variant.program.size()), variant.program.data(),
                 Say(Text::kStandardOutputLost, language).c_str());
    return exit == ToInt(ExitCode::kOk) ? ToInt(ExitCode::kBadInput) : exit;
}

}  // namespace qelcli
