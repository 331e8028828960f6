/*
 * Implements the printer workbench. The constructor sets the component's design values and sends
 * its trace lines into the event memo. The window-life methods move settings between the file, the
 * controls and the printer, and the Alterar and Carregar methods keep each control's value in
 * FEstado. FTrabalho serialises whatever reaches the printer or the settings file, while
 * FEstadoMutex guards only FEstado. Every state change is made under FEstadoMutex and released
 * before Notificar, so an observer may call Estado() from its callback; the Bloqueado methods
 * expect the caller to already hold FTrabalho, since std::mutex is not recursive.
 */
#include "workbench/fr_pos_printer_teste.h"

#include "device/device.h"
#include "workbench/workbench_lists.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

namespace mesaflux::workbench {

namespace fs = std::filesystem;
using namespace posprinter;

TFrPosPrinterTeste::TFrPosPrinterTeste(std::string arquivoConfiguracao, TGeraLog geraLog)
    : FArquivo(std::move(arquivoConfiguracao)), FGeraLog(std::move(geraLog)) {
    // The component as placed on the window.
    FPosPrinter1.SetModelo(ppEscPosEpson);
    FPosPrinter1.Device().SetNomeDocumento("PosPrinterDemo");
    FPosPrinter1.ConfigBarras().SetMostrarCodigo(false);
    FPosPrinter1.ConfigBarras().SetLarguraLinha(0);
    FPosPrinter1.ConfigBarras().SetAltura(0);
    FPosPrinter1.ConfigBarras().SetMargem(0);
    FPosPrinter1.ConfigQRCode().SetTipo(2);
    FPosPrinter1.ConfigQRCode().SetLarguraModulo(4);
    FPosPrinter1.ConfigQRCode().SetErrorLevel(0);
    FPosPrinter1.SetLinhasEntreCupons(0);
    FPosPrinter1.SetCortaPapel(false);
    FPosPrinter1.SetVerificarImpressora(true);
    // The handler captures this and writes into FEstado, which is declared after FPosPrinter1 and
    // therefore destroyed before it; that is why the destructor clears the handler.
    FPosPrinter1.SetOnGravarLog([this](const std::string& linha, bool& tratado) { PosPrinter1GravarLog(linha, tratado); });
}

TFrPosPrinterTeste::~TFrPosPrinterTeste() {
    // The component outlives the memo it writes to.
    FPosPrinter1.SetOnGravarLog(nullptr);
}

// ---- Window life ----

void TFrPosPrinterTeste::FormCreate() {
    PreencherListas();
    LerConfiguracoes();
}

void TFrPosPrinterTeste::FormClose() { GravarConfiguracoes(); }

void TFrPosPrinterTeste::PreencherListas() {
    // The device is queried for ports under the job lock but outside the state lock, so readers of
    // Estado() are not held up by the query.
    std::vector<std::string> portas;
    {
        std::lock_guard trabalho(FTrabalho);
        portas = ListaPortas(FPosPrinter1.Device());
    }
    {
        std::lock_guard estado(FEstadoMutex);
        FEstado.cbxModeloItens = ListaModelos();
        FEstado.cbxPagCodigoItens = ListaPaginasCodigo();
        FEstado.cbxPortaItens = std::move(portas);
    }
    Notificar(TAlteracao(TControle::Listas));
}

void TFrPosPrinterTeste::LerConfiguracoes() {
    // Waits for a running print job; code that already holds FTrabalho must call the Bloqueado
    // variant instead.
    std::lock_guard trabalho(FTrabalho);
    LerConfiguracoesBloqueado();
}

void TFrPosPrinterTeste::GravarConfiguracoes() {
    std::lock_guard trabalho(FTrabalho);
    GravarConfiguracoesBloqueado();
}

void TFrPosPrinterTeste::LerConfiguracoesBloqueado() {
    // The printer component's values at this moment are the defaults.
    const TPosPrinter& pp = FPosPrinter1;
    // The component is read at call time, so a call after an activation takes that activation's
    // values as defaults; seGavetaNum has no printer property and is fixed at 1.
    TConfiguracoesBancada padroes;
    padroes.cbxModelo = pp.Modelo();
    padroes.cbxPorta = pp.Porta();
    padroes.DeviceParams = FPosPrinter1.Device().ParamsString();
    padroes.seColunas = pp.ColunasFonteNormal();
    padroes.seEspLinhas = pp.EspacoEntreLinhas();
    padroes.seLinhasBuffer = pp.LinhasBuffer();
    padroes.seLinhasPular = pp.LinhasEntreCupons();
    padroes.cbCortarPapel = pp.CortaPapel();
    padroes.cbControlePorta = pp.ControlePorta();
    padroes.cbTraduzirTags = pp.TraduzirTags();
    padroes.cbIgnorarTags = pp.IgnorarTags();
    padroes.edLog = pp.ArqLOG();
    padroes.cbxPagCodigo = pp.PaginaDeCodigo();
    padroes.seBarrasLargura = pp.ConfigBarras().LarguraLinha();
    padroes.seBarrasAltura = pp.ConfigBarras().Altura();
    padroes.cbHRI = pp.ConfigBarras().MostrarCodigo();
    padroes.seQRCodeTipo = pp.ConfigQRCode().Tipo();
    padroes.seQRCodeLarguraModulo = pp.ConfigQRCode().LarguraModulo();
    padroes.seQRCodeErrorLevel = pp.ConfigQRCode().ErrorLevel();
    padroes.seLogoKC1 = pp.ConfigLogo().KeyCode1();
    padroes.seLogoKC2 = pp.ConfigLogo().KeyCode2();
    padroes.seLogoFatorX = pp.ConfigLogo().FatorX();
    padroes.seLogoFatorY = pp.ConfigLogo().FatorY();
    padroes.seGavetaNum = 1;
    padroes.seGavetaTempoON = pp.ConfigGaveta().TempoON();
    padroes.seGavetaTempoOFF = pp.ConfigGaveta().TempoOFF();
    padroes.cbGavetaSinalInvertido = pp.ConfigGaveta().SinalInvertido();

    const TConfiguracoesBancada lidos = FArquivo.Ler(padroes);
    // Loads in table order, so cbxModelo comes before cbxPorta. Only numbers run a change handler
    // here; lists, check boxes and texts just update the state.
    for (const auto& d : DefinicoesControles()) {
        switch (d.Tipo) {
            case TTipoControle::Lista: {
                // Selecting an entry runs no change handler; an index outside the list
                // would select nothing, so it reads as the default.
                const int indice = ValorNumero(lidos, d.Controle);
                // A stored model index of 12 against kModelos {0, 8} loads padroes.cbxModelo
                // instead; the model is not copied into the printer here.
                CarregarNumero(d.Controle, d.Faixa.Contem(indice) ? indice : ValorNumero(padroes, d.Controle), false);
                break;
            }
            case TTipoControle::Numero:
                // A stored seColunas of 1500 is clamped to 999 and, when that differs from the
                // current value, copied into the printer.
                CarregarNumero(d.Controle, ValorNumero(lidos, d.Controle), true);
                break;
            case TTipoControle::Marcado:
                CarregarMarcado(d.Controle, ValorMarcado(lidos, d.Controle));
                break;
            case TTipoControle::Texto:
                CarregarTexto(d.Controle, ValorTexto(lidos, d.Controle));
                break;
        }
        // The port goes into the device before the stored DeviceParams, and the state keeps the
        // string the device reports back, without notifying observers. An exception from either
        // call ends the loop, so later controls keep their previous values.
        if (d.Controle == TControle::cbxPorta) {
            cbxPortaChange();
            FPosPrinter1.Device().SetParamsString(lidos.DeviceParams);
            std::lock_guard estado(FEstadoMutex);
            FEstado.Controles.DeviceParams = FPosPrinter1.Device().ParamsString();
        }
    }
}

void TFrPosPrinterTeste::GravarConfiguracoesBloqueado() {
    TConfiguracoesBancada valores = Controles();
    valores.DeviceParams = FPosPrinter1.Device().ParamsString();
    FArquivo.Gravar(valores);
    // The state's DeviceParams changes only after Gravar returns; if Gravar throws, the old string
    // stays.
    std::lock_guard estado(FEstadoMutex);
    FEstado.Controles.DeviceParams = valores.DeviceParams;
}

// ---- Controls ----

void TFrPosPrinterTeste::AlterarNumero(TControle controle, int valor) {
    const TDefinicaoControle& d = Definicao(controle);
    // Out-of-range list indices are rejected, while numbers are accepted and later clamped by
    // CarregarNumero; for a signal control, Definicao throws first.
    if (d.Tipo != TTipoControle::Numero && d.Tipo != TTipoControle::Lista)
        throw std::invalid_argument(std::string(d.Nome) + " não é numérico");
    if (d.Tipo == TTipoControle::Lista && !d.Faixa.Contem(valor))
        throw std::invalid_argument("Índice fora da lista de " + std::string(d.Nome));
    // The job lock is taken only when the handler reaches the printer, so seGavetaNum changes even
    // while a job runs; the deferred unique_lock releases on every exit.
    std::unique_lock trabalho(FTrabalho, std::defer_lock);
    if (d.AoAlterar) trabalho.lock();
    CarregarNumero(controle, valor, true);
}

void TFrPosPrinterTeste::AlterarMarcado(TControle controle, bool valor) {
    // No job lock is needed, because CarregarMarcado never reaches the printer; check box values
    // get there only through bAtivarClick.
    if (Definicao(controle).Tipo != TTipoControle::Marcado)
        throw std::invalid_argument(std::string(Definicao(controle).Nome) + " não é uma caixa de marcação");
    CarregarMarcado(controle, valor);
}

void TFrPosPrinterTeste::AlterarTexto(TControle controle, const std::string& valor) {
    const TDefinicaoControle& d = Definicao(controle);
    if (d.Tipo != TTipoControle::Texto) throw std::invalid_argument(std::string(d.Nome) + " não é um texto");
    std::unique_lock trabalho(FTrabalho, std::defer_lock);
    if (d.AoAlterar) trabalho.lock();
    // The comparison must come before CarregarTexto makes the values equal; the port handler runs
    // only on a real change.
    const bool mudou = ValorTexto(Controles(), controle) != valor;
    CarregarTexto(controle, valor);
    if (mudou && controle == TControle::cbxPorta) cbxPortaChange();
}

void TFrPosPrinterTeste::CarregarNumero(TControle controle, int valor, bool executarHandler) {
    const TDefinicaoControle& d = Definicao(controle);
    // Only spin edits are clamped: seColunas 0 becomes 1 against {1, 999}. List indices arrive
    // already checked by the caller.
    const int v = d.Tipo == TTipoControle::Numero ? d.Faixa.Ajustar(valor) : valor;
    {
        std::lock_guard estado(FEstadoMutex);
        int& campo = ValorNumero(FEstado.Controles, controle);
        // An unchanged value notifies nobody and runs no handler.
        if (campo == v) return;
        campo = v;
    }
    // Observers hear the new value before the handler runs, so a refused model is announced and
    // then replaced by the printer's model.
    Notificar(TAlteracao(controle, v));
    if (!executarHandler || !d.AoAlterar) return;
    if (controle == TControle::cbxModelo)
        cbxModeloChange();
    else
        CopiarParaImpressora(controle);
}

void TFrPosPrinterTeste::CarregarMarcado(TControle controle, bool valor) {
    {
        std::lock_guard estado(FEstadoMutex);
        bool& campo = ValorMarcado(FEstado.Controles, controle);
        if (campo == valor) return;
        campo = valor;
    }
    Notificar(TAlteracao(controle, valor ? 1 : 0));
}

void TFrPosPrinterTeste::CarregarTexto(TControle controle, const std::string& valor) {
    {
        std::lock_guard estado(FEstadoMutex);
        std::string& campo = ValorTexto(FEstado.Controles, controle);
        if (campo == valor) return;
        campo = valor;
    }
    TAlteracao a{controle};
    a.Texto = valor;
    Notificar(a);
}

void TFrPosPrinterTeste::cbxModeloChange() {
    try {
        // On failure the list shows the printer's model again; passing false keeps CarregarNumero
        // from re-entering this handler, and the original exception is rethrown.
        CopiarParaImpressora(TControle::cbxModelo);
    } catch (...) {
        CarregarNumero(TControle::cbxModelo, FPosPrinter1.Modelo(), false);
        throw;
    }
}

void TFrPosPrinterTeste::cbxPortaChange() {
    // The error is held back so that the port box and the serial button's visibility are refreshed
    // from the device whether or not SetPorta succeeded.
    std::exception_ptr erro;
    try {
        CopiarParaImpressora(TControle::cbxPorta);
    } catch (...) {
        erro = std::current_exception();
    }
    // The device may have normalised the name, or refused it while active.
    CarregarTexto(TControle::cbxPorta, FPosPrinter1.Porta());
    DefinirbtSerialVisible(FPosPrinter1.Device().IsSerialPort());
    if (erro) std::rethrow_exception(erro);
}

void TFrPosPrinterTeste::CopiarParaImpressora(TControle controle) {
    // A single snapshot is taken under the state lock; the component's setters then run without
    // that lock held.
    const TConfiguracoesBancada c = Controles();
    TPosPrinter& pp = FPosPrinter1;
    // Narrows by static_cast; the table bounds, such as 0..255 for seEspLinhas and 50..250 for
    // drawer times, keep clamped values within a byte.
    const auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
    using C = TControle;
    switch (controle) {
        case C::cbxModelo:
            // -1 means no selection, so the printer keeps its model; cbxPagCodigo below works the
            // same way.
            if (c.cbxModelo >= 0) pp.SetModelo(static_cast<TPosPrinterModelo>(c.cbxModelo));
            break;
        case C::cbxPorta: pp.SetPorta(c.cbxPorta); break;
        case C::edLog: pp.SetArqLOG(ArquivoLogImpressora()); break;
        case C::seColunas: pp.SetColunasFonteNormal(c.seColunas); break;
        case C::seEspLinhas: pp.SetEspacoEntreLinhas(byte(c.seEspLinhas)); break;
        case C::seLinhasBuffer: pp.SetLinhasBuffer(c.seLinhasBuffer); break;
        case C::seLinhasPular: pp.SetLinhasEntreCupons(c.seLinhasPular); break;
        case C::cbControlePorta: pp.SetControlePorta(c.cbControlePorta); break;
        case C::cbCortarPapel: pp.SetCortaPapel(c.cbCortarPapel); break;
        case C::cbTraduzirTags: pp.SetTraduzirTags(c.cbTraduzirTags); break;
        case C::cbIgnorarTags: pp.SetIgnorarTags(c.cbIgnorarTags); break;
        case C::cbxPagCodigo:
            if (c.cbxPagCodigo >= 0) pp.SetPaginaDeCodigo(static_cast<TPosPaginaCodigo>(c.cbxPagCodigo));
            break;
        case C::seBarrasLargura: pp.ConfigBarras().SetLarguraLinha(c.seBarrasLargura); break;
        case C::seBarrasAltura: pp.ConfigBarras().SetAltura(c.seBarrasAltura); break;
        case C::cbHRI: pp.ConfigBarras().SetMostrarCodigo(c.cbHRI); break;
        case C::seQRCodeTipo: pp.ConfigQRCode().SetTipo(c.seQRCodeTipo); break;
        case C::seQRCodeLarguraModulo: pp.ConfigQRCode().SetLarguraModulo(c.seQRCodeLarguraModulo); break;
        case C::seQRCodeErrorLevel: pp.ConfigQRCode().SetErrorLevel(c.seQRCodeErrorLevel); break;
        case C::seLogoKC1: pp.ConfigLogo().SetKeyCode1(byte(c.seLogoKC1)); break;
        case C::seLogoKC2: pp.ConfigLogo().SetKeyCode2(byte(c.seLogoKC2)); break;
        case C::seLogoFatorX: pp.ConfigLogo().SetFatorX(byte(c.seLogoFatorX)); break;
        case C::seLogoFatorY: pp.ConfigLogo().SetFatorY(byte(c.seLogoFatorY)); break;
        case C::seGavetaTempoON: pp.ConfigGaveta().SetTempoON(byte(c.seGavetaTempoON)); break;
        case C::seGavetaTempoOFF: pp.ConfigGaveta().SetTempoOFF(byte(c.seGavetaTempoOFF)); break;
        default: break;  // seGavetaNum, cbGavetaSinalInvertido: no printer setting
    }
}

std::string TFrPosPrinterTeste::ArquivoLogImpressora() const {
    // A settings file dados/bancada.ini and an edLog of PosPrinter.log give PosPrinter.log inside
    // dados. An absolute name is returned unchanged, and a settings file with no folder has an
    // empty parent_path, which yields the bare name.
    const std::string edLog = Controles().edLog;
    if (edLog.empty()) return {};
    const fs::path nome(edLog);
    if (nome.is_absolute()) return edLog;
    return (fs::path(FArquivo.Arquivo()).parent_path() / nome).string();
}

// ---- Shown state ----

TEstadoBancada TFrPosPrinterTeste::Estado() const {
    // Returns a copy, so the caller holds no lock while other threads change the state.
    std::lock_guard estado(FEstadoMutex);
    return FEstado;
}

TConfiguracoesBancada TFrPosPrinterTeste::Controles() const {
    std::lock_guard estado(FEstadoMutex);
    return FEstado.Controles;
}

bool TFrPosPrinterTeste::btSerialEnabled() const {
    std::lock_guard estado(FEstadoMutex);
    return FEstado.btSerialEnabled;
}

void TFrPosPrinterTeste::AlterarbAtivar(const std::function<void(TEstadoBancada&)>& mudar) {
    TAlteracao a{TControle::bAtivar};
    {
        // The mutator runs under FEstadoMutex and must not lock it again. One notification carries
        // both caption and enabled, and none is sent when neither changed.
        std::lock_guard estado(FEstadoMutex);
        const std::string caption = FEstado.bAtivarCaption;
        const bool habilitado = FEstado.bAtivarEnabled;
        mudar(FEstado);
        if (FEstado.bAtivarCaption == caption && FEstado.bAtivarEnabled == habilitado) return;
        a.Texto = FEstado.bAtivarCaption;
        a.Habilitado = FEstado.bAtivarEnabled;
    }
    Notificar(a);
}

void TFrPosPrinterTeste::AlterarbtSerial(const std::function<void(TEstadoBancada&)>& mudar) {
    TAlteracao a{TControle::btSerial};
    {
        std::lock_guard estado(FEstadoMutex);
        const bool habilitado = FEstado.btSerialEnabled;
        const bool visivel = FEstado.btSerialVisible;
        mudar(FEstado);
        if (FEstado.btSerialEnabled == habilitado && FEstado.btSerialVisible == visivel) return;
        a.Habilitado = FEstado.btSerialEnabled;
        a.Visivel = FEstado.btSerialVisible;
    }
    Notificar(a);
}

void TFrPosPrinterTeste::DefinirbAtivarCaption(const std::string& caption) {
    AlterarbAtivar([&](TEstadoBancada& e) { e.bAtivarCaption = caption; });
}

void TFrPosPrinterTeste::DefinirbAtivarEnabled(bool habilitado) {
    AlterarbAtivar([&](TEstadoBancada& e) { e.bAtivarEnabled = habilitado; });
}

void TFrPosPrinterTeste::DefinirbtSerialEnabled(bool habilitado) {
    AlterarbtSerial([&](TEstadoBancada& e) { e.btSerialEnabled = habilitado; });
}

void TFrPosPrinterTeste::DefinirbtSerialVisible(bool visivel) {
    AlterarbtSerial([&](TEstadoBancada& e) { e.btSerialVisible = visivel; });
}

void TFrPosPrinterTeste::DefinirJanela(bool habilitada) {
    {
        std::lock_guard estado(FEstadoMutex);
        if (FEstado.JanelaEnabled == habilitada) return;
        FEstado.JanelaEnabled = habilitada;
    }
    TAlteracao a{TControle::Janela};
    a.Habilitado = habilitada;
    Notificar(a);
}

void TFrPosPrinterTeste::PosPrinter1GravarLog(const std::string& ALogLine, bool& Tratado) {
    // A text with line breaks makes several memo lines, as a memo shows it.
    std::vector<std::string> linhas;
    // Each CR, LF or CR LF pair ends one line. "a\r\nb\n" gives "a" and "b"; "a\n\nb" gives "a",
    // "" and "b".
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < ALogLine.size(); ++i) {
        if (ALogLine[i] != '\r' && ALogLine[i] != '\n') continue;
        linhas.push_back(ALogLine.substr(inicio, i - inicio));
        if (ALogLine[i] == '\r' && i + 1 < ALogLine.size() && ALogLine[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    // A non-empty tail is kept, and an empty text still yields one empty line, so every call adds
    // at least one line.
    if (inicio < ALogLine.size() || linhas.empty()) linhas.push_back(ALogLine.substr(inicio));
    {
        // With 1999 lines stored and 3 arriving, the memo reaches 2002, and the 2 oldest lines are
        // dropped.
        std::lock_guard estado(FEstadoMutex);
        auto& memo = FEstado.mLog;
        memo.insert(memo.end(), linhas.begin(), linhas.end());
        // A server runs for months: the memo keeps only the recent lines.
        while (memo.size() > kMaxLinhasLog) memo.pop_front();
    }
    // Each line gets its own notification, sent after the state lock is released.
    for (auto& linha : linhas) {
        TAlteracao a{TControle::mLog};
        a.Texto = std::move(linha);
        Notificar(a);
    }
    // Not handled: the component also writes the line to its own log file.
    Tratado = false;
}

}  // namespace mesaflux::workbench
