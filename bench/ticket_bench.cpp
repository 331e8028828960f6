// Cost of one print job's byte building: the reference restaurant ticket (41 lines, CODE128
// and QR code, cut) from text to the final Epson byte string, and its main stages.
#include "common/code_page.h"
#include "common/text_utils.h"
#include "posprinter/job_settings.h"
#include "posprinter/pos_printer.h"
#include "posprinter/tag_processor.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

using namespace mesaflux;
using namespace mesaflux::posprinter;

std::string Ticket() {
    const auto arquivo = std::filesystem::path(__FILE__).parent_path() / "fixtures" / "reference-ticket.txt";
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + arquivo.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A component with the server's job set-up whose sends are taken over in memory.
struct Componente {
    explicit Componente(TPosPrinterModelo modelo = ppEscPosEpson) {
        arquivo = (std::filesystem::temp_directory_path() / "mesaflux-ticket-bench.bin").string();
        AplicarConfiguracaoDeTrabalho(pp, modelo, "FILE:" + arquivo, "");
        pp.SetOnEnviarStringDevice([this](const std::string& dados, bool& tratado) {
            bytes = dados.size();
            tratado = true;
        });
        pp.Ativar();
    }
    ~Componente() {
        pp.Desativar();
        std::filesystem::remove(arquivo);
    }
    std::string arquivo;
    TPosPrinter pp;
    std::size_t bytes = 0;
};

void MedirTicket(benchmark::State& state, TPosPrinterModelo modelo) {
    const std::string ticket = Ticket();
    Componente c(modelo);
    for (auto _ : state) {
        c.pp.Buffer().SetText(ticket);
        c.pp.Imprimir("", false, true, true, 1);
        benchmark::DoNotOptimize(c.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ticket.size()));
    state.counters["bytes_out"] = static_cast<double>(c.bytes);
}

void BM_TicketParaBytes(benchmark::State& state) { MedirTicket(state, ppEscPosEpson); }
BENCHMARK(BM_TicketParaBytes);

// The same ticket for every other printer family (argument: the model's ordinal).
void BM_TicketParaBytesModelo(benchmark::State& state) {
    const auto modelo = static_cast<TPosPrinterModelo>(state.range(0));
    state.SetLabel(std::string(NomeModelo(modelo)));
    MedirTicket(state, modelo);
}
BENCHMARK(BM_TicketParaBytesModelo)->DenseRange(ppEscBematech, ppEscPosStar);

// Stages, to see where the time goes.
void BM_PaginaCodigo850(benchmark::State& state) {
    const std::string ticket = Ticket();
    for (auto _ : state) benchmark::DoNotOptimize(common::TextoParaPaginaCodigo(ticket, common::kPagina850));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ticket.size()));
}
BENCHMARK(BM_PaginaCodigo850);

void BM_TraduzirTags(benchmark::State& state) {
    Componente c;
    const ByteString dados = common::TextoParaPaginaCodigo(Ticket(), common::kPagina850);
    for (auto _ : state) benchmark::DoNotOptimize(c.pp.TagProcessor().DecodificarTagsFormatacao(dados));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dados.size()));
}
BENCHMARK(BM_TraduzirTags);

}  // namespace

BENCHMARK_MAIN();
