// Loads one image file through the library's exports, as the applications do, and exits.
// compare_loaders.sh times it as a whole process against objcopy and srec_cat.
//
//   hexload FILE [--report]    exit status 0 loaded, 1 load failed, 2 not opened
#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "devctl/qel.h"

namespace {

// Stands in for the window the library notifies: the first posted message, whatever its value,
// marks the load as finished.
class DoneWindow final : public QelWindow {
  public:
    // The flag is set under the lock before notifying, so a Wait that has not started yet still
    // sees it and does not block.
    void PostMessage(uint32_t) override {
        {
            std::lock_guard lock(mutex_);
            posted_ = true;
        }
        done_.notify_one();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return posted_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool posted_ = false;
};

// ru_maxrss is the process's high-water resident size so far, which Linux reports in kilobytes.
long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hexload FILE [--report]\n");
        return 2;
    }
    // Only a second argument of exactly --report turns the report on; any other extra argument is
    // ignored.
    const bool report = argc > 2 && std::strcmp(argv[2], "--report") == 0;
    DoneWindow window;
    HexLoadContext* context = QelHexOpen(argv[1], &window, QelWM_HEX_NOTIFY, nullptr, 0, 0);
    if (context == nullptr) {
        std::fprintf(stderr, "hexload: %s is no image file\n", argv[1]);
        return 2;
    }
    // Blocks until the library posts its notification, after which the progress record holds the
    // outcome.
    window.Wait();
    const HexProgressRecord* record = QelHexGetProg(context);
    // Any nonzero ErrorCode gives exit status 1.
    const int status = record->ErrorCode == 0 ? 0 : 1;
    if (report) {
        std::printf("result %u (code %u): %06X..%06X, size 0x%X, checksum %04X\n",
                    context->LoadResult, record->ErrorCode, context->LowAddress,
                    context->HighAddress, context->ImageSize, context->ImageChecksum);
        std::printf("file %u bytes, image buffer %u bytes, peak resident %ld KiB\n",
                    context->FileSize, QelHEX_ADDRESS_SPACE + QelHEX_IMAGE_MARGIN,
                    PeakResidentKiB());
    }
    QelHexClose(context);
    return status;
}
