// The window's notification path: a library-like thread posts one message per record through
// the real QelWindowAdapter; the GUI thread answers each with one fetch from a 1000-record ring
// and the window's per-record work (a trace line through its TraceBuffer, the status line).
// Counters: the records per second handled and the largest backlog (posted, not yet fetched), which
// must stay below the ring's 1000 records or the writer would overtake the reader.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "qel_window_adapter.h"
#include "trace_buffer.h"

namespace {

struct Ring {
    std::array<ProgressRecord, QelRING_SIZE> records{};
    std::atomic<uint32_t> written{0};
    uint32_t read = 0;
};

void NotifyPath(benchmark::State& state) {
    const int perSecond = static_cast<int>(state.range(0));  // 0: as fast as possible
    constexpr uint32_t kRecords = 20000;
    QPlainTextEdit box;
    qelshell::TraceBuffer trace(&box);
    QLabel status;
    for (auto _ : state) {
        Ring ring;
        uint32_t maxBacklog = 0;
        qelshell::NotifyReceiver receiver([&](uint32_t) {
            const uint32_t backlog = ring.written.load() - ring.read;
            maxBacklog = std::max(maxBacklog, backlog);
            ProgressRecord record;
            std::memcpy(&record, &ring.records[ring.read % QelRING_SIZE], sizeof record);
            ++ring.read;
            trace.Append(QString::fromUtf8(record.Text));
            status.setText(QString::fromUtf8(record.Title));
        });
        qelshell::QelWindowAdapter adapter(&receiver);
        const auto start = std::chrono::steady_clock::now();
        std::thread producer([&] {
            for (uint32_t i = 0; i < kRecords; ++i) {
                ProgressRecord& slot = ring.records[i % QelRING_SIZE];
                std::snprintf(slot.Title, sizeof slot.Title, "EPV Command ...");
                std::snprintf(slot.Text, sizeof slot.Text, "PROGRESS %u Completion  %u msec",
                              i % 100, i);
                ring.written.store(i + 1);
                adapter.PostMessage(QelWM_SESSION_NOTIFY);
                if (perSecond > 0) {
                    std::this_thread::sleep_until(
                        start + std::chrono::microseconds(1000000LL * (i + 1) / perSecond));
                }
            }
        });
        while (ring.read < kRecords) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        producer.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["records_per_s"] = kRecords / seconds;
        state.counters["max_backlog"] = maxBacklog;
        trace.Clear();
    }
}

BENCHMARK(NotifyPath)->Arg(10000)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
