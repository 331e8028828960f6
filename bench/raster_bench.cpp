// Picture conversion cost for a full-width receipt picture (576 x 800 dots).
#include "posprinter/esc_pos_epson.h"
#include "posprinter/pos_printer.h"
#include "posprinter/raster.h"
#include "posprinter/raster_bitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace mesaflux::posprinter;

// 576 is a multiple of 8, so each row fills whole bytes (72 per row).
constexpr int kLargura = 576;
constexpr int kAltura = 800;

// Builds a three-bytes-per-pixel picture: a diagonal gradient, a column ramp mixed with the top
// byte of a linear congruential generator, and a row ramp. The fixed seed means every run converts
// the same pixels. For example, pixel 577 is at x 1, y 1, so its first byte is 2.
TBitmap Foto() {
    TBitmap bmp;
    bmp.Width = kLargura;
    bmp.Height = kAltura;
    // 576 × 800 × 3 = 1,382,400 bytes; the cast makes the product be computed in size_t.
    bmp.Pixels.resize(static_cast<std::size_t>(kLargura) * kAltura * 3);
    std::uint32_t semente = 12345;
    for (std::size_t i = 0; i < bmp.Pixels.size(); i += 3) {
        const auto x = (i / 3) % kLargura, y = (i / 3) / kLargura;
        semente = semente * 1103515245u + 12345u;
        bmp.Pixels[i] = static_cast<std::uint8_t>((x + y) & 0xFF);
        bmp.Pixels[i + 1] = static_cast<std::uint8_t>((x * 3 + (semente >> 24)) & 0xFF);
        bmp.Pixels[i + 2] = static_cast<std::uint8_t>(y & 0xFF);
    }
    return bmp;
}

void BM_BitmapParaRasterStr(benchmark::State& state) {
    const TBitmap bmp = Foto();
    for (auto _ : state) {
        int w = 0, h = 0;
        auto raster = BitmapParaRasterStr(bmp, true, 127, w, h);
        benchmark::DoNotOptimize(raster);
    }
    // Items are pixels: 460,800 per iteration.
    state.SetItemsProcessed(state.iterations() * kLargura * kAltura);
}
BENCHMARK(BM_BitmapParaRasterStr)->Unit(benchmark::kMicrosecond);

// The picture file's pixels to the bytes of the Epson raster command (GS 8 L), or of the
// ESC * column bands that the legacy setting (KeyCode2 0) selects.
void BM_BitmapParaComandoEpson(benchmark::State& state) {
    const TBitmap bmp = Foto();
    TPosPrinter pp;
    // The two registered arguments, 32 and 0, run the two command variants in separate benchmarks.
    pp.ConfigLogo().SetKeyCode2(static_cast<std::uint8_t>(state.range(0)));
    TEscPosEpson epson(pp);
    for (auto _ : state) {
        int w = 0, h = 0;
        // The conversion sits inside the loop, so the command's own share is this time minus
        // BM_BitmapParaRasterStr.
        const auto raster = BitmapParaRasterStr(bmp, true, 127, w, h);
        auto cmd = epson.ComandoImprimirImagemRasterStr(raster, w, h);
        benchmark::DoNotOptimize(cmd);
    }
}
BENCHMARK(BM_BitmapParaComandoEpson)->Arg(32)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BMPMonoStreamParaRasterStr(benchmark::State& state) {
    const TBitmap bmp = Foto();
    int w = 0, h = 0;
    // The monochrome BMP stream is built once outside the loop, so only the reading is timed.
    const auto raster = BitmapParaRasterStr(bmp, true, 127, w, h);
    const auto stream = RasterStrParaBMPMono(raster, w, true);
    for (auto _ : state) {
        // Reads back with inversion on, as the stream was written; w and h are overwritten by the
        // read.
        auto raster = BMPMonoStreamParaRasterStr(stream, true, w, h);
        benchmark::DoNotOptimize(raster);
    }
}
BENCHMARK(BM_BMPMonoStreamParaRasterStr)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
