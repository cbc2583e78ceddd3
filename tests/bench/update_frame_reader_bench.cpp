// The update client's frame reader with much buffered at once: the cost per
// megabyte must stay flat however much has piled up (a buffer cut from its
// front after every frame made it grow with the amount buffered).
// Run by hand: update_frame_reader_bench
#include "frame_reader.h"
#include "packet_codec.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPieceBytes = 4096;

QByteArray framesOf(int mebibytes)
{
    const QByteArray frame = framePacket(PacketVersionResponse(QByteArray(kPieceBytes, 'z'), false));
    QByteArray stream;
    stream.reserve(mebibytes * 1024 * 1024 + frame.size());
    while (stream.size() < mebibytes * 1024 * 1024)
        stream.append(frame);
    return stream;
}

// Everything buffered in one append, then taken frame by frame.
void BM_DrainBuffered(benchmark::State& state)
{
    const QByteArray stream = framesOf(int(state.range(0)));
    for (auto _ : state) {
        FrameReader reader;
        // Only the taking counts: the append costs the same either way.
        state.PauseTiming();
        reader.append(stream);
        state.ResumeTiming();
        qint64 taken = 0;
        for (FrameReader::Result next = reader.next(); next.kind == FrameReader::Kind::Message; next = reader.next())
            ++taken;
        benchmark::DoNotOptimize(taken);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_DrainBuffered)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// The stream in socket-sized reads, each followed by taking what is whole.
void BM_StreamInReads(benchmark::State& state)
{
    const QByteArray stream = framesOf(int(state.range(0)));
    constexpr int kReadBytes = 64 * 1024;
    for (auto _ : state) {
        FrameReader reader;
        qint64 taken = 0;
        for (int at = 0; at < stream.size(); at += kReadBytes) {
            reader.append(QByteArray::fromRawData(stream.constData() + at, qMin(kReadBytes, stream.size() - at)));
            for (FrameReader::Result next = reader.next(); next.kind == FrameReader::Kind::Message; next = reader.next())
                ++taken;
        }
        benchmark::DoNotOptimize(taken);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_StreamInReads)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
