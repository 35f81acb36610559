#include "files/hex_load.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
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

// The text is read in slices of this size; the parse follows a slice behind on the other
// thread, so it reads text that is still in the cache and runs while the rest is read.
constexpr size_t kReadSlice = size_t(256) << 10;

// How far the read has come: the bytes of FileText read so far, and whether the read has
// ended (whole, short or failed).
class ReadProgress {
  public:
    struct State {
        size_t bytes = 0;
        bool ended = false;
    };

    void Publish(size_t bytes) { Set({bytes, false}); }
    void End(size_t bytes) { Set({bytes, true}); }

    // Waits until more than `seen` bytes are read or the read has ended.
    State WaitBeyond(size_t seen) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return state_.ended || state_.bytes > seen; });
        return state_;
    }

  private:
    void Set(State state) {
        {
            std::lock_guard lock(mutex_);
            state_ = state;
        }
        changed_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    State state_;
};

StepOutcome ReadText(LoadShare& share, ReadProgress& progress) {
    HexLoadContext& context = *share.context;
    const std::atomic<bool>& stop = share.queue.QuitPosted();
    size_t done = 0;
    bool failed = false;
    while (done < context.FileSize && !stop.load(std::memory_order_relaxed)) {
        const size_t slice = std::min(kReadSlice, size_t(context.FileSize) - done);
        auto read = ReadAt(share.file.Get(), std::span(context.FileText + done, slice), done);
        if (!read) {
            failed = true;
            break;
        }
        done += *read;
        if (*read < slice) break;  // the file ended early: it was shortened since it was opened
        progress.Publish(done);
    }
    progress.End(done);
    share.file.Reset();
    if (stop.load(std::memory_order_relaxed)) return {true, QelOK};
    if (failed || done != context.FileSize || done == 0) return {false, QelHEX_READ_FAILED};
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

std::span<const uint8_t> TextOf(const HexLoadContext& context) {
    return {context.FileText, context.FileSize};
}

std::span<uint8_t> ImageOf(const HexLoadContext& context) {
    return {context.Image, kImageBufferSize};
}

// The second thread: prepares the image, then parses each slice as soon as it has been read.
void PrepareAndFollow(LoadShare& share, ReadProgress& progress, StepOutcome& image,
                      std::optional<ImageTextParser>& parser) {
    image = AllocateImage(share);
    if (image.error != QelOK) return;
    parser.emplace(TextOf(*share.context), ImageOf(*share.context));
    const std::atomic<bool>& stop = share.queue.QuitPosted();
    size_t seen = 0;
    for (;;) {
        const ReadProgress::State state = progress.WaitBeyond(seen);
        if (!parser->Advance(state.bytes, stop) || state.ended) return;
        seen = state.bytes;
    }
}

StepOutcome Summarise(LoadShare& share, const ParseResult& parsed) {
    HexLoadContext& context = *share.context;
    if (parsed.stopped) return {true, QelOK};
    if (parsed.error != QelOK) {
        std::lock_guard lock(share.ringLock);
        share.fault = {parsed.line, parsed.fault};
        return {false, parsed.error};
    }
    const std::span<uint8_t> image = ImageOf(context);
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

// Reads, prepares the image and parses: taking the text and the image from the kernel is about
// a third of a load's time, and the parse another third, so the second thread prepares the
// image and then parses behind the read. The outcome is that of reading the whole text first
// (a short or failed read is code 2 whatever the parse found) and parsing it after. Without a
// second thread the steps run one after the other.
StepOutcome LoadText(LoadShare& share) {
    ReadProgress progress;
    StepOutcome image;
    std::optional<ImageTextParser> parser;
    std::thread follower;
    try {
        follower = std::thread([&share, &progress, &image, &parser] {
            PrepareAndFollow(share, progress, image, parser);
        });
    } catch (const std::system_error&) {
    }
    const StepOutcome text = ReadText(share, progress);
    if (follower.joinable()) {
        follower.join();
    } else {
        image = AllocateImage(share);
        if (image.error == QelOK) parser.emplace(TextOf(*share.context), ImageOf(*share.context));
    }
    if (text.stopped || text.error != QelOK) return text;
    if (image.error != QelOK) return image;
    return Summarise(share, parser->Finish(share.queue.QuitPosted()));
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
    static constexpr LoadStep kSteps[] = {LoadText};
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
