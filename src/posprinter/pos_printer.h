// The printer component: holds the printer settings, turns ticket text (lines in Buffer
// and/or a string) into the byte stream of the selected model's command set, translates
// formatting tags, sends through its TDevice, reads status and information, and writes a
// trace log. No lock and no thread of its own: one thread at a time drives an instance
// (the caller serialises every call, property writes and Buffer included).
#pragma once

#include "common/byte_string.h"
#include "device/device.h"
#include "posprinter/pos_buffer.h"
#include "posprinter/pos_printer_class.h"
#include "posprinter/pos_printer_config.h"
#include "posprinter/pos_printer_exception.h"
#include "posprinter/pos_printer_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mesaflux::posprinter {

class TTagProcessor;
class TPosPrinterHook;

class TPosPrinter {
public:
    TPosPrinter();
    ~TPosPrinter();
    TPosPrinter(const TPosPrinter&) = delete;
    TPosPrinter& operator=(const TPosPrinter&) = delete;

    // ---- Settings ----
    TPosPrinterModelo Modelo() const { return FModelo; }
    // Another value deactivates an active component and swaps the command set.
    void SetModelo(TPosPrinterModelo AValue);
    std::string Porta() const;
    void SetPorta(const std::string& AValue);
    device::TDevice& Device() { return *FDevice; }
    // The vendor library bound to a hook port by the last activation; nullptr when none.
    const TPosPrinterHook* Hook() const { return FHook.get(); }
    const device::TDevice& Device() const { return *FDevice; }
    TPosPaginaCodigo PaginaDeCodigo() const { return FPaginaDeCodigo; }
    void SetPaginaDeCodigo(TPosPaginaCodigo v) { FPaginaDeCodigo = v; }
    int ColunasFonteNormal() const { return FColunasFonteNormal; }
    void SetColunasFonteNormal(int v) { FColunasFonteNormal = v; }
    // Line spacing sent at initialisation; 0 = printer default.
    std::uint8_t EspacoEntreLinhas() const { return FEspacoEntreLinhas; }
    void SetEspacoEntreLinhas(std::uint8_t v) { FEspacoEntreLinhas = v; }
    TConfigBarras& ConfigBarras() { return FConfigBarras; }
    TConfigQRCode& ConfigQRCode() { return FConfigQRCode; }
    TConfigLogo& ConfigLogo() { return FConfigLogo; }
    TConfigGaveta& ConfigGaveta() { return FConfigGaveta; }
    TConfigModoPagina& ConfigModoPagina() { return FConfigModoPagina; }
    const TConfigBarras& ConfigBarras() const { return FConfigBarras; }
    const TConfigQRCode& ConfigQRCode() const { return FConfigQRCode; }
    const TConfigLogo& ConfigLogo() const { return FConfigLogo; }
    const TConfigGaveta& ConfigGaveta() const { return FConfigGaveta; }
    const TConfigModoPagina& ConfigModoPagina() const { return FConfigModoPagina; }
    // Lines fed before a cut, by "</pular_linhas>" and by PularLinhas(0).
    int LinhasEntreCupons() const { return FLinhasEntreCupons; }
    void SetLinhasEntreCupons(int v) { FLinhasEntreCupons = v; }
    // Whether the cut tags cut at all.
    bool CortaPapel() const { return FCortaPapel; }
    void SetCortaPapel(bool v) { FCortaPapel = v; }
    TPosTipoCorte TipoCorte() const { return FTipoCorte; }
    void SetTipoCorte(TPosTipoCorte v) { FTipoCorte = v; }
    // Held by the tag processor.
    bool TraduzirTags() const;
    void SetTraduzirTags(bool v);
    bool IgnorarTags() const;
    void SetIgnorarTags(bool v);
    // Buffer is printed by itself once it holds more lines than this; 0 = never.
    int LinhasBuffer() const { return FLinhasBuffer; }
    void SetLinhasBuffer(int v) { FLinhasBuffer = v; }
    // Open the port for every send and close it afterwards.
    bool ControlePorta() const { return FControlePorta; }
    void SetControlePorta(bool v) { FControlePorta = v; }
    // Read the printer status before each Imprimir and refuse on a blocking state.
    bool VerificarImpressora() const { return FVerificarImpressora; }
    void SetVerificarImpressora(bool v) { FVerificarImpressora = v; }
    // Trace log file; empty = none.
    const std::string& ArqLOG() const { return FArqLOG; }
    void SetArqLOG(const std::string& v) { FArqLOG = v; }
    // Receives every trace line; may mark it handled.
    void SetOnGravarLog(TGravarLog v) { FOnGravarLog = std::move(v); }
    // May take over the sending of data (set Tratado).
    void SetOnEnviarStringDevice(TGravarLog v) { FOnEnviarStringDevice = std::move(v); }

    // ---- Run-time state ----
    TPosPrinterClass& PosPrinter() { return *FPosPrinterClass; }
    const TPosPrinterClass& PosPrinter() const { return *FPosPrinterClass; }
    TTagProcessor& TagProcessor() { return *FTagProcessor; }
    bool Ativo() const { return FAtivo; }
    void SetAtivo(bool AValue);
    TPosBuffer& Buffer() { return FBuffer; }
    const TPosBuffer& Buffer() const { return FBuffer; }
    int Colunas() const;
    int ColunasFonteCondensada() const;
    int ColunasFonteExpandida() const;
    TPosFonte FonteStatus() const { return FFonteStatus; }
    TPosTipoAlinhamento Alinhamento() const { return FAlinhamento; }
    // Whether the initialisation commands went out on the current connection.
    bool Inicializada() const { return FInicializada; }
    bool ModoPagina() const { return FModoPagina; }
    const std::vector<std::string>& TagsNaoSuportadas() const { return FPosPrinterClass->TagsNaoSuportadas(); }
    // Reason of the last refusal of Imprimir.
    std::string FmsgErro;

    // ---- Operations (errors: EPosPrinterException, or the device's own) ----
    void Ativar();
    void Desativar();
    // The 13-step print pipeline: Buffer lines + AString, code page, line breaks,
    // tags, then `Copias` sends of the one byte string.
    void Imprimir(const std::string& AString = "", bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    void ImprimirLinha(const std::string& AString);
    // Prints pending Buffer lines, then sends `AString` unchanged.
    void ImprimirCmd(const ByteString& AString);
    void PularLinhas(int NumLinhas = 0);
    void CortarPapel(bool Parcial = false);
    void AbrirGaveta(int NumGaveta = 1);
    void Zerar();
    void Inicializar();
    void Reset();
    void GravarLog(const std::string& AString, bool Traduz = false, bool AdicionaTempo = true);
    // Sends `ACmd` and reads the answer: `BytesToRead` bytes, or up to the byte whose
    // value is `BytesToRead` when `WaitForTerminator`. Used by the command sets.
    ByteString TxRx(const ByteString& ACmd, std::uint8_t BytesToRead = 1, int ATimeOut = 500,
                    bool WaitForTerminator = false);
    TPosPrinterStatus LerStatusImpressora(int Tentativas = 1);
    std::string LerInfoImpressora();
    void RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda = true);
    void ImprimirTags();

    // Images and logos; a negative key code or factor keeps the configured value.
    void ImprimirImagemStream(const ByteString& ABMPStream);
    void ImprimirImagemArquivo(const std::string& ArquivoBMP);
    void ImprimirImagemRasterStr(const ByteString& ARasterStr, int AWidth, int AHeight);
    void ImprimirLogo(int AKC1 = -1, int AKC2 = -1, int AFatorX = -1, int AFatorY = -1);
    void GravarLogoStream(const ByteString& ABMPStream, int AKC1 = -1, int AKC2 = -1);
    void GravarLogoArquivo(const std::string& ArquivoBMP, int AKC1 = -1, int AKC2 = -1);
    void ApagarLogo(int AKC1 = -1, int AKC2 = -1);

    // Page-mode and height helpers (not used by the print path).
    int CalcularAlturaTexto(int ALinhas) const;
    int CalcularLinhasAltura(int AAltura) const;
    int CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData) const;
    std::string ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura) const;

    // Ticket text to printer bytes: ANSI reduction then the printer's code page;
    // plain ASCII for pcNone.
    ByteString ConverterParaPaginaCodigo(std::string ATexto) const;

private:
    void EnviarStringDevice(ByteString AString);
    void AtivarPorta();
    void DesativarPorta();
    void PrepararHook();
    void LiberarHook();
    void AoAlterarBuffer();
    void LimparEfeitosFonte();
    void AjustarKeyCodes(int AKC1, int AKC2);
    // Whether a trace line would reach anyone (callback or file).
    bool LogAtivo() const { return FOnGravarLog || !FArqLOG.empty(); }
    ByteString TraduzirTag(const ByteString& ATag);
    ByteString TraduzirTagBloco(const ByteString& ATag, const ByteString& ConteudoBloco);
    ByteString TraduzirTagBlocoComponente(const ByteString& ATag, const ByteString& ConteudoBloco);
    ByteString ComandoImprimirImagemBloco(const ByteString& AConteudo);

    std::unique_ptr<device::TDevice> FDevice;
    std::unique_ptr<TPosPrinterClass> FPosPrinterClass;
    std::unique_ptr<TTagProcessor> FTagProcessor;
    std::unique_ptr<TPosPrinterHook> FHook;  // vendor library of a "USB" port
    std::string FHookMarca;
    TPosBuffer FBuffer;

    TPosPrinterModelo FModelo = ppTexto;
    TPosPaginaCodigo FPaginaDeCodigo = pc850;
    int FColunasFonteNormal = 48;
    std::uint8_t FEspacoEntreLinhas = 0;
    TConfigBarras FConfigBarras;
    TConfigQRCode FConfigQRCode;
    TConfigLogo FConfigLogo;
    TConfigGaveta FConfigGaveta;
    TConfigModoPagina FConfigModoPagina;
    int FLinhasEntreCupons = 21;
    bool FCortaPapel = true;
    TPosTipoCorte FTipoCorte = ctTotal;
    int FLinhasBuffer = 0;
    bool FControlePorta = false;
    bool FVerificarImpressora = false;
    std::string FArqLOG;
    TGravarLog FOnGravarLog;
    TGravarLog FOnEnviarStringDevice;

    bool FAtivo = false;
    bool FInicializada = false;
    bool FModoPagina = false;
    TPosFonte FFonteStatus{ftNormal};
    TPosTipoAlinhamento FAlinhamento = alEsquerda;
};

}  // namespace mesaflux::posprinter
