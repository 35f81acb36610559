/*
 * Turns each sample into its files, in sample order: the text form (.prm.txt), then one .set per
 * setting recipe built against the sample's parameter image, then the image itself (.prs). A
 * setting that fails to build stops the whole run with an exception naming its file stem.
 */
#include "make-samples/sample_files.h"

#include <stdexcept>

#include "make-samples/parameter_image_writer.h"
#include "make-samples/parameter_text.h"
#include "make-samples/sample_model.h"
#include "setup/setting_builder.h"

namespace samples {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Settings start from an empty image, like a session that never held one.
std::vector<uint8_t> BuildSetting(const SettingRecipe& recipe, const std::vector<uint8_t>& parameters) {
    // Zero-filled at kImageSize; the builder writes into this span, and the image is returned only
    // when the build succeeds.
    std::vector<uint8_t> image(qel::setup::kImageSize, 0);
    qel::setup::BuildEnvironment environment;
    environment.variant = recipe.variant;
    auto result = qel::setup::BuildSettingImage(
        recipe.setup, parameters, qel::setup::SettingImageSpan(image.data(), image.size()),
        environment);
    if (!result.built()) {
        throw std::runtime_error("sample setting " + recipe.fileStem +
                                 " does not build: " + result.message);
    }
    return image;
}

}  // namespace

std::vector<SampleFile> AllSampleFiles() {
    std::vector<SampleFile> files;
    for (const SampleSpec& sample : AllSamples()) {
        std::vector<uint8_t> parameters = WriteParameterImage(sample);
        files.push_back({sample.fileStem + ".prm.txt", Bytes(WriteParameterText(sample))});
        for (const SettingRecipe& setting : sample.settings) {
            files.push_back({setting.fileStem + ".set", BuildSetting(setting, parameters)});
        }
        // Moved only after the loop above, since every BuildSetting call reads it.
        files.push_back({sample.fileStem + ".prs", std::move(parameters)});
    }
    return files;
}

}  // namespace samples
