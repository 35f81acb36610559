// set build: a setting file from a parameter file and a set-up written in JSON, built by the
// same builder the GUI's setup dialog uses. No writer is needed.
#include <vector>

#include "commands.h"
#include "commands/operator_file.h"
#include "commands/parameter_file.h"
#include "file_texts.h"
#include "json_reader.h"
#include "layer.h"
#include "setup/setting_builder.h"
#include "setup_json.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

// A set-up is a few hundred bytes; anything far larger is not one.
constexpr size_t kSetupFileCap = 1 << 20;

}  // namespace

ExitCode RunSetBuild(Context& context, const std::string& prmPath, const std::string& setupPath,
                     const std::string& out) {
    constexpr const char* kCommand = "set build";
    const Language lang = context.language;
    // Both inputs are checked for existence before either one is parsed, so a missing set-up file
    // is told before any parameter file fault.
    for (const std::string& path : {prmPath, setupPath}) {
        if (auto exit = RequireInputFile(context, kCommand, path)) return *exit;
    }
    auto read = ReadParameterFile(prmPath);
    if (auto* fault = std::get_if<ParameterFault>(&read))
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              ParameterFaultText(*fault, prmPath, lang));
    const ParameterFile& prm = std::get<ParameterFile>(read);

    std::string error;
    // Reads at most kSetupFileCap bytes. On failure, error holds the reason that is shown.
    auto text = ReadSmallFile(setupPath, kSetupFileCap, error);
    if (!text)
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kCannotRead, lang, {setupPath, error}));
    auto parsed = ParseJson(*text);
    if (auto* fault = std::get_if<JsonError>(&parsed)) {
        // JSON faults are placed as path:line:column, for example setup.json:3:14.
        const std::string where =
            setupPath + ":" + std::to_string(fault->line) + ":" + std::to_string(fault->column);
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kSetupFileFault, lang, {where, fault->message}));
    }
    // The set-up is checked against the parameter file's image and the writer variant before
    // anything is built.
    auto setup = SetupFromJson(std::get<Json>(parsed), prm.Image(), context.variant.gang);
    if (auto* fault = std::get_if<SetupJsonFault>(&setup)) {
        const std::string where =
            fault->field.empty() ? setupPath : setupPath + ": " + fault->field;
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kSetupFileFault, lang, {where, ReasonText(*fault, lang)}));
    }

    // A new setting starts from an empty image, like a session that never held one.
    std::vector<uint8_t> image(qel::setup::kImageSize, 0);
    qel::setup::BuildEnvironment environment;
    environment.variant = context.variant.gang ? qel::setup::WriterVariant::kGang
                                               : qel::setup::WriterVariant::kSingle;
    // Any language other than Japanese builds in English.
    environment.language = lang == Language::kJapanese ? qel::setup::Language::kJapanese
                                                       : qel::setup::Language::kEnglish;
    const auto& record = std::get<qel::setup::SetupRecord>(setup);
    // BuildSettingImage writes into image. The file is written only when built() is true, so a
    // refused set-up writes no file.
    auto built = qel::setup::BuildSettingImage(
        record, prm.Image(), qel::setup::SettingImageSpan(image.data(), image.size()), environment);
    if (!built.built())
        return EndWithFailure(context, kCommand, ExitCode::kBadInput,
                              Say(Text::kSetupRefused, lang, {built.message}));
    // All kImageSize bytes of the image are written, including any the builder left zero.
    if (auto fault = WriteOperatorFile(out, std::span<const uint8_t>(image)))
        return EndWithFailure(context, kCommand, ExitCode::kBadInput, FileFaultText(*fault, lang));

    JsonObject fields;
    fields.Add("file", out).Add("name", record.settingFileName).Add("prm", prm.Name());
    fields.Add("prm_number", prm.Number()).Add("device", uint32_t(record.deviceIndex));
    return EndWithSuccess(
        context, kCommand, fields,
        Say(Text::kSettingBuilt, lang, {record.settingFileName, prm.Name(), out}));
}

}  // namespace qelcli
