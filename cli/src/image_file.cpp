/*
 * Loads an image or firmware file with the library's loader, waiting for its notify message, and
 * turns the result into a LoadedImage or a LoadFailure whose text comes from the loader's error
 * code and fault details.
 */
#include "image_file.h"

#include <cstring>
#include <memory>

#include "devctl/qel.h"
#include "load_fault_texts.h"
#include "notifier.h"
#include "ui_texts.h"

namespace qelcli {
namespace {

struct LoadErrorRow {
    uint32_t code;
    Text text;
};

constexpr LoadErrorRow kLoadErrors[] = {
    {1, Text::kLoadFileKind},
    {QelHEX_READ_FAILED, Text::kLoadReadFailed},
    {QelHEX_ADDRESS, Text::kLoadAddress},
    {QelHEX_MARKER, Text::kLoadMarker},
    {QelHEX_CHECKSUM, Text::kLoadChecksum},
    {QelHEX_MALFORMED, Text::kLoadMalformed},
    {QelHEX_NO_DATA, Text::kLoadNoData},
};

// Codes outside the table get the unknown-load text with the number itself.
std::string LoadErrorText(uint32_t code, Language language) {
    for (const LoadErrorRow& row : kLoadErrors)
        if (row.code == code) return Say(row.text, language);
    return Say(Text::kLoadUnknown, language, {std::to_string(code)});
}

// Lets the unique_ptr call QelHexClose on every return path of LoadImageFile.
struct LoadCloser {
    void operator()(HexLoadContext* context) const { QelHexClose(context); }
};

}  // namespace

std::variant<LoadedImage, LoadFailure> LoadImageFile(const std::string& path, uint32_t markerMode,
                                                     std::chrono::milliseconds timeout,
                                                     Language language) {
    // The notifier outlives the load: it is declared first and so destroyed last.
    Notifier notifier;
    std::unique_ptr<HexLoadContext, LoadCloser> load(
        QelHexOpen(path.c_str(), &notifier, QelWM_HEX_NOTIFY, nullptr, 0, markerMode));
    // Failures before a progress record exists carry code 0.
    if (!load) return LoadFailure{0, Say(Text::kLoadNotStarted, language)};
    if (!notifier.Wait(QelWM_HEX_NOTIFY, timeout))
        return LoadFailure{0, Say(Text::kLoadNoAnswer, language)};
    const HexProgressRecord* record = QelHexGetProg(load.get());
    if (!record) return LoadFailure{0, Say(Text::kLoadUnknown, language, {"-"})};
    // A zero error code still fails when the load result is not 1; the fault details are then read
    // into the text.
    if (record->ErrorCode != 0 || load->LoadResult != 1) {
        HexLoadFault fault{};
        QelHexGetFault(load.get(), &fault);
        return LoadFailure{
            record->ErrorCode,
            DescribeLoadFault(LoadErrorText(record->ErrorCode, language), fault, language)};
    }

    // Only a load with error code 0 and result 1 reaches the conversion into the flat image.
    return qel::commands::ImageFromLoad(*load, *record, path);
}

}  // namespace qelcli
