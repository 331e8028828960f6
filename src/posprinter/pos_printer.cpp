/*
 * Implements the printer component. Settings are forwarded to the device, the tag processor or the
 * current command set. Ativar and Desativar open and close the device, and for hook ports a vendor
 * library is bound first. Every print path ends in EnviarStringDevice. Imprimir joins the Buffer
 * lines and a string, converts code page and line breaks, decodes tags and sends the copies, while
 * ImprimirCmd empties Buffer and then sends raw command bytes. FInicializada records whether the
 * init sequence went out on the current connection. Status and info reads switch the component
 * active and restore the earlier state even when they throw.
 */
#include "posprinter/pos_printer.h"

#include "common/code_page.h"
#include "common/file_utils.h"
#include "common/text_utils.h"
#include "device/device.h"
#include "platform/local_time.h"
#include "posprinter/hooks/hook_registry.h"
#include "posprinter/hooks/pos_printer_hook.h"
#include "posprinter/pos_printer_models.h"
#include "posprinter/tag_processor.h"
#include "posprinter/tag_table.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace mesaflux::posprinter {

namespace {

// Eighty dashes that frame the ATIVAR and DESATIVAR banners in the log.
const std::string kTracos(80, '-');

void Esperar(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// "dd/mm hh:nn:ss:zzz" of the trace lines.
std::string HoraLog() {
    const auto t = platform::AgoraLocal();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d:%02d:%03d", t.Day, t.Month, t.Hour, t.Minute, t.Second,
                  t.Millisecond);
    return buf;
}

// "dd/mm/yy hh:nn:ss:zzz" of the activation banners.
std::string DataHoraBanner() {
    const auto t = platform::AgoraLocal();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d:%03d", t.Day, t.Month, t.Year % 100, t.Hour,
                  t.Minute, t.Second, t.Millisecond);
    return buf;
}

// No byte above 7F; eight bytes at a time, without an early exit, so it vectorises.
bool SoAscii(std::string_view s) {
    std::uint64_t ou = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        ou |= w;
    }
    for (; i < s.size(); ++i) ou |= static_cast<unsigned char>(s[i]);
    // The mask tests the top bit of each of the eight byte lanes. Tail bytes are ORed into the
    // lowest lane, which the mask also checks, so a short string such as "a\xE9" is still caught.
    return (ou & 0x8080808080808080ull) == 0;
}

}  // namespace

TPosPrinter::TPosPrinter()
    : FDevice(std::make_unique<device::TDevice>()),
      FPosPrinterClass(std::make_unique<TPosPrinterClass>(*this)),
      FTagProcessor(std::make_unique<TTagProcessor>()) {
    // The tag table is filled before the callbacks are wired. Tag lookups then resolve through
    // TraduzirTag and TraduzirTagBloco on this instance.
    PreencherTabelaTags(*FTagProcessor);
    FTagProcessor->SetOnTraduzirTag([this](const ByteString& ATag, ByteString& r) { r = TraduzirTag(ATag); });
    FTagProcessor->SetOnTraduzirTagBloco(
        [this](const ByteString& ATag, const ByteString& c, ByteString& r) { r = TraduzirTagBloco(ATag, c); });
    // Every Buffer change calls AoAlterarBuffer, which may print and empty Buffer on the spot.
    FBuffer.SetOnChange([this] { AoAlterarBuffer(); });
}

TPosPrinter::~TPosPrinter() {
    // Clearing the device hook callbacks before the hook object goes away means none of the
    // lambdas that hold the raw hook pointer can run afterwards.
    LiberarHook();
    // Detached so that Buffer changes during destruction do not call back into a half-destroyed
    // printer.
    FBuffer.SetOnChange(nullptr);
    // Members go in reverse order: command set, tag processor, buffer, then the device last.
}

// ---- Settings ----

void TPosPrinter::SetModelo(TPosPrinterModelo AValue) {
    if (AValue == FModelo) return;
    // The old command set may hold port state, so an active printer is closed before the swap.
    if (FAtivo) Desativar();
    GravarLog("SetModelo(" + std::string(NomeModelo(AValue)) + ")");
    FPosPrinterClass = CriarPosPrinterClass(AValue, *this);
    FModelo = AValue;
}

std::string TPosPrinter::Porta() const { return FDevice->Porta(); }

void TPosPrinter::SetPorta(const std::string& AValue) { FDevice->SetPorta(AValue); }

bool TPosPrinter::TraduzirTags() const { return FTagProcessor->TraduzirTags(); }
void TPosPrinter::SetTraduzirTags(bool v) { FTagProcessor->SetTraduzirTags(v); }
bool TPosPrinter::IgnorarTags() const { return FTagProcessor->IgnorarTags(); }
void TPosPrinter::SetIgnorarTags(bool v) { FTagProcessor->SetIgnorarTags(v); }

void TPosPrinter::SetAtivo(bool AValue) {
    if (AValue == FAtivo) return;
    if (AValue)
        Ativar();
    else
        Desativar();
}

int TPosPrinter::ColunasFonteCondensada() const {
    const double r = FPosPrinterClass->RazaoColunaFonte().Condensada;
    // A ratio of zero or less means the model gives no ratio, and normal columns are kept.
    // Example: 48 normal columns with a ratio of 1.5 gives 32, and the cast truncates any
    // fraction.
    return r > 0 ? static_cast<int>(FColunasFonteNormal / r) : FColunasFonteNormal;
}

int TPosPrinter::ColunasFonteExpandida() const {
    const double r = FPosPrinterClass->RazaoColunaFonte().Expandida;
    return r > 0 ? static_cast<int>(FColunasFonteNormal / r) : FColunasFonteNormal;
}

int TPosPrinter::Colunas() const {
    // Condensed wins when both condensed and expanded flags are set.
    if (FFonteStatus.Contains(ftCondensado)) return ColunasFonteCondensada();
    if (FFonteStatus.Contains(ftExpandido)) return ColunasFonteExpandida();
    return FColunasFonteNormal;
}

// ---- Activation ----

void TPosPrinter::Ativar() {
    if (FAtivo) return;
    // The banner is built only when someone will receive it, which avoids the string work
    // otherwise.
    if (LogAtivo()) {
        const std::string& porta = FDevice->Porta();
        std::string linhaPorta;
        if (FDevice->IsTXTFilePort())
            linhaPorta = "  - Arquivo: " + porta;
        else if (FDevice->IsDLLPort())
            linhaPorta = "  - DLL....: " + porta;
        else if (FDevice->IsSerialPort())
            linhaPorta = "  - Serial.: " + porta + " - " + FDevice->DeviceToString(false);
        else
            linhaPorta = "  - Porta..: " + porta;
        GravarLog("\r\n" + kTracos + "\r\nATIVAR - " + DataHoraBanner() + "\r\n  - Modelo.: " +
                      FPosPrinterClass->ModeloStr() + "\r\n  - TimeOut: " + std::to_string(FDevice->TimeOut()) +
                      "\r\n" + linhaPorta + "\r\n" + kTracos + "\r\n",
                  false, false);
    }
    // The hook must be bound before FDevice->Ativar, because the device opens through the hook
    // callbacks. Binding can also replace the command set through SetModelo.
    PrepararHook();
    FDevice->Ativar();
    FAtivo = true;
    // A fresh connection has not yet received the init sequence.
    FInicializada = false;
    try {
        FPosPrinterClass->Configurar();
    } catch (...) {
        // A printer that could not be configured is not active: close the port again so
        // the caller's error and the component's state agree.
        Desativar();
        throw;
    }
}

void TPosPrinter::Desativar() {
    if (!FAtivo) return;
    if (LogAtivo())
        GravarLog("\r\n" + kTracos + "\r\nDESATIVAR - " + DataHoraBanner() + "\r\n" + kTracos + "\r\n", false, false);
    FDevice->Desativar();
    FAtivo = false;
    FInicializada = false;
}

void TPosPrinter::PrepararHook() {
    if (FDevice->DeviceType() != device::dtHook) {
        LiberarHook();
        return;
    }
    std::string marca;
    const std::string& porta = FDevice->Porta();
    // The brand is the text after the first colon, trimmed of bytes up to space and upper-cased.
    // Example: "USB: xyz " gives "XYZ". A port with no colon, or nothing after it, falls back to
    // the first brand available.
    if (const std::size_t dp = porta.find(':'); dp != std::string::npos) {
        std::size_t a = dp + 1, b = porta.size();
        while (a < b && static_cast<unsigned char>(porta[a]) <= ' ') ++a;
        while (b > a && static_cast<unsigned char>(porta[b - 1]) <= ' ') --b;
        for (std::size_t i = a; i < b; ++i)
            marca += (porta[i] >= 'a' && porta[i] <= 'z') ? static_cast<char>(porta[i] - 'a' + 'A') : porta[i];
    }
    if (marca.empty()) {
        marca = PrimeiraMarcaDisponivel();
        if (marca.empty()) throw EPosPrinterException("Nenhuma biblioteca de modo USB encontrada");
    }
    if (FHook) {
        // The same brand keeps the existing hook, so reactivating does not reload the library.
        if (FHookMarca == marca) return;
        LiberarHook();
    }
    const TPosPrinterHookClass* classe = HookDaMarca(marca);
    if (!classe) throw EPosPrinterException("Marca " + marca + ", não tem suporte em modo USB");

    FHook = classe->Criar();
    FHookMarca = marca;
    try {
        // SetModelo does not deactivate here, because Ativar runs this before setting FAtivo. It
        // does install the command set of the model the hook reports.
        SetModelo(static_cast<TPosPrinterModelo>(FHook->PosPrinterModel()));
        FHook->Init();
    } catch (...) {
        // A hook that failed to start must not stay bound-less: the next activation
        // would find it and open the port with nothing behind it.
        LiberarHook();
        throw;
    }
    TPosPrinterHook* hook = FHook.get();
    // The open, close and write lambdas capture the raw hook pointer. It stays valid because
    // LiberarHook unregisters them before resetting FHook.
    FDevice->SetHookAtivar([hook](const std::string& APort, const std::string&) { hook->Open(APort); });
    FDevice->SetHookDesativar([hook](const std::string&) { hook->Close(); });
    FDevice->SetHookEnviaString([hook](const ByteString& AData) { hook->WriteData(AData); });
    FDevice->SetHookLeString([this](int NumBytes, int ATimeOut, ByteString& Retorno) {
        // The read lambda checks FHook on each call and returns empty bytes when no hook is bound.
        Retorno = FHook ? FHook->ReadData(NumBytes, ATimeOut) : ByteString();
    });
}

void TPosPrinter::LiberarHook() {
    FDevice->SetHookAtivar(nullptr);
    FDevice->SetHookDesativar(nullptr);
    FDevice->SetHookEnviaString(nullptr);
    FDevice->SetHookLeString(nullptr);
    FHook.reset();
    FHookMarca.clear();
}

// ---- Printing ----

void TPosPrinter::Imprimir(const std::string& AString, bool PulaLinha, bool DecodificarTags, bool CodificarPagina,
                           int Copias) {
    // The model's line-feed bytes. They are used to join Buffer lines and to rewrite line breaks
    // below.
    const ByteString& pulo = FPosPrinterClass->Cmd().PuloDeLinha;
    std::string texto;
    try {
        if (!FControlePorta && !FAtivo) {
            FmsgErro = "Não está Ativo";
            throw EPosPrinterException(FmsgErro);
        }
        // Reached only with ControlePorta set, because the check above throws otherwise. Such a
        // printer is activated on demand.
        if (!FAtivo) Ativar();
        if (FVerificarImpressora) {
            // One status read only. Each blocking state is tested in a fixed order, so an open
            // cover is reported even when paper is also out.
            const TPosPrinterStatus st = LerStatusImpressora(1);
            const char* estado = st.Contains(stTampaAberta) ? "com Tampa Aberta"
                                 : st.Contains(stSemPapel)  ? "Sem Papel"
                                 : st.Contains(stOffLine)   ? "Desligada"
                                 : st.Contains(stErro)      ? "em Erro"
                                                            : nullptr;
            if (estado) {
                FmsgErro = estado;
                throw EPosPrinterException("Impressora " + FmsgErro);
            }
        }
        // Exact size of the joined Buffer lines plus AString, so the appends below do not
        // reallocate.
        texto.reserve(FBuffer.Tamanho() + FBuffer.Count() * pulo.size() + AString.size());
        for (std::size_t i = 0; i < FBuffer.Count(); ++i) {
            texto += FBuffer[i];
            texto += pulo;
        }
    } catch (...) {
        // A refused or failed job discards the pending Buffer lines instead of leaving them for
        // the next print.
        FBuffer.Clear();
        throw;
    }
    // Buffer is already empty of lines to join. Clearing it fires AoAlterarBuffer, which returns
    // at once because the count is zero.
    FBuffer.Clear();
    texto += AString;

    if (LogAtivo()) {
        GravarLog("Imprimir, Copias:" + std::to_string(Copias) + ", DecodificarTags:" +
                  (DecodificarTags ? "SIM" : "NAO") + ", TraduzirTags:" + (TraduzirTags() ? "SIM" : "NAO"));
        GravarLog(common::TextoLegivel(texto));
    }

    // Tags are translated after the code-page conversion, so command bytes are never converted.
    ByteString dados = CodificarPagina ? ConverterParaPaginaCodigo(std::move(texto)) : common::TextoParaAnsi(texto);
    // Text already broken with LF alone needs no rewrite when LF is the model's line feed.
    if (pulo != "\n" || dados.find('\r') != ByteString::npos) dados = common::TrocarQuebraLinha(dados, pulo);
    // Tag decoding runs on converted bytes, so the command bytes it inserts skip both code-page
    // and line-break conversion.
    if (DecodificarTags) dados = FTagProcessor->DecodificarTagsFormatacao(dados);
    if (PulaLinha) dados += pulo;
    // Each copy goes through EnviarStringDevice separately. Only the last copy moves the buffer,
    // and a count of zero or less sends nothing.
    for (int i = 0; i < Copias; ++i) EnviarStringDevice(i + 1 < Copias ? dados : std::move(dados));
}

ByteString TPosPrinter::ConverterParaPaginaCodigo(std::string ATexto) const {
    int pagina = 0;
    switch (FPaginaDeCodigo) {
        case pc437: pagina = common::kPagina437; break;
        case pc850: pagina = common::kPagina850; break;
        case pc852: pagina = common::kPagina852; break;
        case pc860: pagina = common::kPagina860; break;
        case pcUTF8: pagina = common::kPaginaUtf8; break;
        case pc1252: pagina = common::kPaginaAnsi; break;
        case pcNone: break;
    }
    // pcNone, or any case that leaves the page at zero, reduces the text to unaccented characters
    // instead of converting it.
    if (pagina == 0) return common::RemoverAcentos(ATexto);
    // Every supported page keeps the ASCII bytes as they are.
    if (SoAscii(ATexto)) return ATexto;
    return common::TextoParaPaginaCodigo(ATexto, pagina);
}

void TPosPrinter::EnviarStringDevice(ByteString AString) {
    // An empty string neither opens the port nor sends the init sequence.
    if (AString.empty()) return;
    AtivarPorta();
    if (!FInicializada) {
        const ByteString ini = FPosPrinterClass->ComandoInicializa();
        // If the data already contains the whole init sequence, nothing is prepended. An empty
        // init sequence never counts as found.
        FInicializada = !ini.empty() && AString.find(ini) != ByteString::npos;
        // Only a string equal to the reset command is sent without the init prefix, since a reset
        // would wipe it. Zerar and Reset rely on this.
        if (!FInicializada && AString != FPosPrinterClass->Cmd().Zera) {
            GravarLog("EnviarStringDevice - Inicializando: " + ini, true);
            AString.insert(0, ini);
            FInicializada = true;
        }
    }
    bool tratado = false;
    // The callback may claim the data by setting tratado, and then nothing reaches the device,
    // though the port was still opened above.
    if (FOnEnviarStringDevice) FOnEnviarStringDevice(AString, tratado);
    try {
        if (tratado) {
            GravarLog("OnEnviarStringDevice( " + AString + ")", true);
        } else {
            GravarLog("EnviarStringDevice( " + AString + ")", true);
            FDevice->EnviaString(AString);
        }
    } catch (...) {
        // With ControlePorta the port is closed whether the send succeeded or threw.
        if (FControlePorta) DesativarPorta();
        throw;
    }
    if (FControlePorta) DesativarPorta();
}

void TPosPrinter::AtivarPorta() {
    if (FDevice->Ativo()) return;
    GravarLog("Ativando a porta: " + FDevice->Porta());
    FDevice->Ativar();
}

void TPosPrinter::DesativarPorta() {
    if (!FDevice->Ativo()) return;
    GravarLog("Desativando a porta: " + FDevice->Porta());
    FDevice->Desativar();
    // A serial printer keeps its state between connections; any other connection is a new job.
    if (!FDevice->IsSerialPort()) FInicializada = false;
}

void TPosPrinter::AoAlterarBuffer() {
    // Buffer flushes only when LinhasBuffer is positive and exceeded. Example: with LinhasBuffer
    // 10, adding the 11th line prints all 11 and empties Buffer.
    if (FLinhasBuffer <= 0 || FBuffer.Count() <= static_cast<std::size_t>(FLinhasBuffer)) return;
    GravarLog("Esvaziando Buffer: " + std::to_string(FBuffer.Count()) + " linhas");
    Imprimir("", false, true, true, 1);
}

// ---- Direct commands ----

void TPosPrinter::ImprimirCmd(const ByteString& AString) {
    // Pending text is printed first so that it comes out before the command. The command bytes
    // then skip conversion and tag decoding.
    if (!FBuffer.Empty()) Imprimir("", false, true, true, 1);
    if (!AString.empty()) EnviarStringDevice(AString);
}

void TPosPrinter::ImprimirLinha(const std::string& AString) { Imprimir(AString, true, true, true, 1); }

void TPosPrinter::PularLinhas(int NumLinhas) {
    GravarLog("PularLinhas(" + std::to_string(NumLinhas) + ")");
    // Zero means the configured lines between tickets. A negative count yields an empty command,
    // and nothing is sent.
    if (NumLinhas == 0) NumLinhas = FLinhasEntreCupons;
    ImprimirCmd(FPosPrinterClass->ComandoPuloLinhas(NumLinhas));
}

void TPosPrinter::CortarPapel(bool Parcial) {
    GravarLog(std::string("CortarPapel(") + (Parcial ? "Parcial" : "Total") + ")");
    ImprimirCmd(Parcial ? FPosPrinterClass->Cmd().CorteParcial : FPosPrinterClass->Cmd().CorteTotal);
    // Blocks the calling thread for half a second after the cut command.
    Esperar(500);
}

void TPosPrinter::AbrirGaveta(int NumGaveta) {
    GravarLog("AbrirGaveta");
    ImprimirCmd(FPosPrinterClass->ComandoGaveta(NumGaveta));
    Esperar(500);
}

void TPosPrinter::Zerar() {
    GravarLog("Zerar");
    ImprimirCmd(FPosPrinterClass->Cmd().Zera);
    // Cleared after the reset so that Inicializar below resends the init sequence and marks it
    // sent.
    FInicializada = false;
    LimparEfeitosFonte();
    Inicializar();
}

void TPosPrinter::Inicializar() {
    GravarLog("Inicializar");
    ImprimirCmd(FPosPrinterClass->ComandoInicializa());
    FInicializada = true;
}

void TPosPrinter::Reset() {
    GravarLog("Reset");
    ImprimirCmd(FPosPrinterClass->Cmd().Zera);
    FInicializada = false;
    LimparEfeitosFonte();
}

void TPosPrinter::LimparEfeitosFonte() {
    // Clears every listed effect. ftNormal and ftFonteB are not in the list and keep their state.
    for (TPosTipoFonte f : {ftCondensado, ftExpandido, ftNegrito, ftSublinhado, ftInvertido, ftItalico, ftAlturaDupla})
        FFonteStatus.Exclude(f);
}

// ---- Trace log ----

void TPosPrinter::GravarLog(const std::string& AString, bool Traduz, bool AdicionaTempo) {
    if (!LogAtivo()) return;
    std::string linha = Traduz ? common::TextoLegivel(AString) : AString;
    if (FOnGravarLog) {
        bool tratado = false;
        // The callback gets the line without a timestamp. If it marks the line handled, the file
        // is not written.
        FOnGravarLog(linha, tratado);
        if (tratado) return;
    }
    if (FArqLOG.empty()) return;
    if (AdicionaTempo) linha = "-- " + HoraLog() + " - " + linha;
    common::GravarLinhaLog(FArqLOG, linha, false);
}

// ---- Exchange with the printer ----

ByteString TPosPrinter::TxRx(const ByteString& ACmd, std::uint8_t BytesToRead, int ATimeOut, bool WaitForTerminator) {
    // Input left over on the device is cleared first, so it cannot be read as the answer.
    FDevice->Limpar();
    GravarLog("TX -> " + ACmd, true);
    const int salvo = FDevice->TimeOutMilissegundos();
    // The timeout is changed only for this exchange and restored on every path, including a thrown
    // send or read.
    FDevice->SetTimeOutMilissegundos(ATimeOut);
    ByteString resposta;
    try {
        FDevice->EnviaString(ACmd);
        Esperar(10);
        if (WaitForTerminator)
            resposta = FDevice->LeString(ATimeOut, 0, ByteString(1, static_cast<char>(BytesToRead)));
        else
            resposta = FDevice->LeString(ATimeOut, BytesToRead, ByteString());
    } catch (...) {
        FDevice->SetTimeOutMilissegundos(salvo);
        throw;
    }
    FDevice->SetTimeOutMilissegundos(salvo);
    GravarLog("RX <- " + resposta, true);
    return resposta;
}

TPosPrinterStatus TPosPrinter::LerStatusImpressora(int Tentativas) {
    // Zero or negative attempts count as one.
    if (Tentativas < 2) Tentativas = 1;
    GravarLog("LerStatusImpressora( " + std::to_string(Tentativas) + " )");
    TPosPrinterStatus status;
    if (!FDevice->IsSerialPort() && !FDevice->IsTCPPort() && !FDevice->IsDLLPort()) {
        // Port types other than serial, TCP and DLL are not read. The result carries only
        // stNaoSerial.
        status.Include(stNaoSerial);
    } else {
        const bool estavaAtivo = FAtivo;
        try {
            SetAtivo(true);
            for (int i = 0; i < Tentativas; ++i) {
                // Each attempt starts from an empty status. The loop stops at the first read
                // without stErroLeitura, or else keeps the last failing read.
                status = TPosPrinterStatus{};
                FPosPrinterClass->LerStatus(status);
                if (!status.Contains(stErroLeitura)) break;
            }
            // With an inverted drawer signal, the drawer-open bit is flipped after reading.
            if (FConfigGaveta.SinalInvertido()) status.Toggle(stGavetaAberta);
        } catch (...) {
            SetAtivo(estavaAtivo);
            throw;
        }
        // The printer is left as active or inactive as the caller had it.
        SetAtivo(estavaAtivo);
    }
    const std::string nomes = StatusParaTexto(status);
    if (!nomes.empty()) GravarLog("   " + nomes);
    return status;
}

std::string TPosPrinter::LerInfoImpressora() {
    GravarLog("LerInfoImpressora");
    const bool estavaAtivo = FAtivo;
    std::string info;
    try {
        // The component is activated before the port type is checked. On a wrong port the
        // exception path still restores the previous state.
        SetAtivo(true);
        if (!FDevice->IsSerialPort() && !FDevice->IsTCPPort() && !FDevice->IsDLLPort())
            throw EPosPrinterException("Leitura de Informações só disponivel em Portas Seriais ou TCP");
        info = FPosPrinterClass->LerInfo();
        if (!info.empty()) GravarLog("   " + info, true);
    } catch (...) {
        SetAtivo(estavaAtivo);
        throw;
    }
    SetAtivo(estavaAtivo);
    return info;
}

}  // namespace mesaflux::posprinter
