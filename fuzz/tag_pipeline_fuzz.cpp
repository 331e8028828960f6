// Feeds arbitrary ticket text through the printer component's whole byte-building path
// (buffer, code page, line breaks, tags, command set) with the sends taken over in memory.
// The first byte picks the model, the code page and the tag switches. Any outcome other
// than bytes or an error of the engine's own kinds (runtime errors with a message) is a
// fault, and so is an output larger than the input can explain.
#include "posprinter/job_settings.h"
#include "posprinter/pos_printer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace mesaflux::posprinter;

namespace {

// One active component per model for the whole run (opening a port per input would
// dominate); each input starts from the job set-up with the character effects cleared.
struct Componente {
    explicit Componente(TPosPrinterModelo modelo) {
        AplicarConfiguracaoDeTrabalho(pp, modelo, "FILE:/tmp/mesaflux-tag-fuzz-" + std::to_string(getpid()) + ".bin", "");
        pp.SetOnEnviarStringDevice([this](const std::string& dados, bool& tratado) {
            saida += dados.size();
            tratado = true;
        });
        pp.Ativar();
    }
    TPosPrinter pp;
    std::size_t saida = 0;
};

Componente& Para(TPosPrinterModelo modelo) {
    static Componente texto(ppTexto);
    static Componente epson(ppEscPosEpson);
    return modelo == ppTexto ? texto : epson;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t opcoes = data[0];
    const std::string texto(reinterpret_cast<const char*>(data + 1), size - 1);

    const TPosPrinterModelo modelo = (opcoes & 1) ? ppEscPosEpson : ppTexto;
    Componente& c = Para(modelo);
    TPosPrinter& pp = c.pp;
    AplicarConfiguracaoDeTrabalho(pp, modelo, pp.Porta(), "");
    pp.ConfigModoPagina() = TConfigModoPagina{};
    pp.ConfigGaveta() = TConfigGaveta{};
    pp.Reset();
    static const TPosPaginaCodigo kPaginas[] = {pc850, pcNone, pcUTF8, pc437, pc852, pc860, pc1252, pc850};
    pp.SetPaginaDeCodigo(kPaginas[(opcoes >> 1) & 7]);
    pp.SetIgnorarTags(opcoes & 0x10);
    pp.SetLinhasEntreCupons((opcoes & 0x20) ? 3 : 0);
    pp.SetTipoCorte((opcoes & 0x40) ? ctParcial : ctTotal);
    c.saida = 0;
    try {
        pp.Buffer().SetText(texto);
        pp.Imprimir("", (opcoes & 0x80) != 0, true, true, 1);
    } catch (const std::runtime_error&) {
        // A clear error of the engine (image, barcode, QR code, file): acceptable.
    }
    if (!pp.Ativo() || !pp.Buffer().Empty()) std::abort();
    // Tags widen text (a line of dashes, centring, feeds) by a bounded factor; only ASCII art
    // grows with the square of its text (width times lines).
    if (c.saida > 64 * size + size * size / 4 + 4096) std::abort();
    return 0;
}
