// Feeds arbitrary bytes to the monochrome BMP reader. Any outcome other than a raster of
// the announced size or an EImage is a fault; a raster read back through the writer must
// come out the same.
#include "posprinter/raster.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace mesaflux::posprinter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    (void)StreamEhBMP(stream, false);
    (void)StreamEhBMP(stream, true);
    for (bool inverter : {false, true}) {
        int w = 0, h = 0;
        mesaflux::ByteString raster;
        try {
            raster = BMPMonoStreamParaRasterStr(stream, inverter, w, h);
        } catch (const EImage&) {
            continue;
        }
        if (w < 8 || w % 8 != 0 || h < 1 || raster.size() != static_cast<std::size_t>(w / 8) * static_cast<std::size_t>(h))
            std::abort();
        if (raster.size() > size) std::abort();  // never more than the stream held
        int w2 = 0, h2 = 0;
        const auto volta = BMPMonoStreamParaRasterStr(RasterStrParaBMPMono(raster, w, false), false, w2, h2);
        if (volta != raster || w2 != w || h2 != h) std::abort();
    }
    return 0;
}
