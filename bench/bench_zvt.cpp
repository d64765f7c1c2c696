// How the ZVT receive buffer scales: a terminal's mixed frames (acknowledgements, status
// messages, print lines, a long print line, completions) through the buffer, once in TCP-sized
// reads of 1,460 bytes and once as one read of the whole stream. Time per frame must stay flat
// from 1,000 to 100,000 frames; cutting each frame off the buffer's front by copying the rest
// would make the one-read case grow with the square of the stream.
#include "core/services/payment/zvt/zvt_frame.h"
#include "core/services/payment/zvt/zvt_receive_buffer.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray mixedStream(int frameCount) {
    const QList<QByteArray> kinds = {
        ZvtFrame{0x80, 0x00, {}}.encode(),
        ZvtFrame{0x04, 0xFF, QByteArray::fromHex("010A")}.encode(),
        ZvtFrame{0x06, 0xD1, QByteArray(1, '\0') + QByteArray("Kartenzahlung        12,34 EUR")}.encode(),
        ZvtFrame{0x06, 0xD1, QByteArray(300, '=')}.encode(),
        ZvtFrame{0x06, 0x0F, QByteArray::fromHex("2700")}.encode(),
    };
    QByteArray stream;
    for (int i = 0; i < frameCount; ++i)
        stream += kinds[i % kinds.size()];
    return stream;
}

void readStream(benchmark::State &state, qsizetype readSize) {
    const int frameCount = int(state.range(0));
    const QByteArray stream = mixedStream(frameCount);
    const qsizetype step = readSize > 0 ? readSize : stream.size();
    for (auto _ : state) {
        ZvtReceiveBuffer buffer;
        qsizetype frames = 0;
        for (qsizetype at = 0; at < stream.size(); at += step) {
            buffer.append(QByteArrayView(stream).sliced(at, std::min(step, stream.size() - at)));
            frames += buffer.takeFrames().size();
        }
        if (frames != frameCount)
            state.SkipWithError("frames lost");
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
    state.counters["per_frame"] = benchmark::Counter(
        double(state.iterations()) * frameCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ZvtTcpSizedReads(benchmark::State &state) { readStream(state, 1460); }
void BM_ZvtOneRead(benchmark::State &state) { readStream(state, 0); }

} // namespace

BENCHMARK(BM_ZvtTcpSizedReads)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZvtOneRead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
