#include "files/hex_load.h"

#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "files/image_parser.h"
#include "files/image_summary.h"
#include "util/byte_io.h"

namespace qel::files {
namespace {

constexpr uint32_t kLoaderRecordKind = 5;
constexpr uint32_t kLoadSucceeded = 1;
constexpr uint32_t kLoadFailed = 2;

std::atomic<size_t> liveLoads{0};

StepOutcome ReadText(LoadShare& share) {
    HexLoadContext& context = *share.context;
    auto read = ReadAt(share.file.Get(), std::span(context.FileText, context.FileSize), 0);
    share.file.Reset();
    if (!read || *read != context.FileSize || *read == 0) return {false, QelHEX_READ_FAILED};
    return {};
}

StepOutcome AllocateImage(LoadShare& share) {
    share.image = LargeBuffer::Allocate(kImageBufferSize);
    if (!share.image) return {false, QelHEX_READ_FAILED};
    // Unwritten addresses read as erased flash; the margin stays zero.
    std::memset(share.image.data(), 0xFF, kAddressSpace);
    share.context->Image = share.image.data();
    return {};
}

// The text and the image are independent, and taking either from the kernel is about a third
// of a load's time: the image is made ready on a second thread while this one reads. Without a
// second thread the two run one after the other.
StepOutcome ReadTextWhileImageIsPrepared(LoadShare& share) {
    StepOutcome image;
    std::thread preparer;
    try {
        preparer = std::thread([&share, &image] { image = AllocateImage(share); });
    } catch (const std::system_error&) {
        image = AllocateImage(share);
    }
    const StepOutcome text = ReadText(share);
    if (preparer.joinable()) preparer.join();
    return text.error != QelOK ? text : image;
}

StepOutcome ParseText(LoadShare& share) {
    HexLoadContext& context = *share.context;
    const std::span<uint8_t> image(context.Image, kImageBufferSize);
    const ParseResult parsed = ParseImageText(std::span(context.FileText, context.FileSize), image,
                                              share.queue.QuitPosted());
    if (parsed.stopped) return {true, QelOK};
    if (parsed.error != QelOK) {
        std::lock_guard lock(share.ringLock);
        share.fault = {parsed.line, parsed.fault};
        return {false, parsed.error};
    }

    context.LowAddress = parsed.lowAddress;
    context.HighAddress = parsed.highAddress;
    context.ImageStart = 0;
    context.ImageEnd = parsed.highAddress;
    context.ImageSize = ImageSizeCovering(parsed.highAddress);
    context.ImageChecksum = ImageChecksum(image, parsed.lowAddress, parsed.highAddress);
    if (!FirmwareMarkerMatches(image, parsed.lowAddress, context.MarkerMode))
        return {false, QelHEX_MARKER};
    return {};
}

void Report(LoadShare& share, uint32_t error) {
    HexLoadContext& context = *share.context;
    std::lock_guard lock(share.ringLock);
    // A caller without a window polls this word: stored last, with release, so that the figures
    // and the image written before are visible to whoever sees it change.
    std::atomic_ref(context.LoadResult)
        .store(error == QelOK ? kLoadSucceeded : kLoadFailed, std::memory_order_release);
    if (share.closed || context.NotifyWindow == nullptr) return;

    const uint32_t index = context.HexWriteIndex % QelRING_SIZE;
    HexProgressRecord& record = context.HexRing[index];
    CopyText(record.Text, error == QelOK ? "Success read HEX file." : "Error read HEX file.");
    record.Kind = kLoaderRecordKind;
    record.ErrorCode = error;
    record.Percent = error == QelOK ? 100 : 0;
    record.Total = error == QelOK ? 100 : 0;
    context.NotifyWindow->PostMessage(context.NotifyMessage);
    context.HexWriteIndex = (index + 1) % QelRING_SIZE;
}

}  // namespace

LoadShare::LoadShare(HexLoadContext* loadContext) : context(loadContext) {
    ++liveLoads;
}

LoadShare::~LoadShare() {
    delete context;
    --liveLoads;
}

size_t LiveLoadCount() {
    return liveLoads.load();
}

std::span<const LoadStep> StandardLoadSteps() {
    static constexpr LoadStep kSteps[] = {ReadTextWhileImageIsPrepared, ParseText};
    return kSteps;
}

void RunLoader(LoadShare& share, std::span<const LoadStep> steps) {
    uint32_t error = QelOK;
    for (LoadStep step : steps) {
        if (share.queue.TakeQuit()) return;
        const StepOutcome outcome = step(share);
        if (outcome.stopped) return;
        error = outcome.error;
        if (error != QelOK) break;
    }
    if (share.queue.TakeQuit()) return;
    Report(share, error);
    share.queue.WaitForQuit();
}

}  // namespace qel::files
