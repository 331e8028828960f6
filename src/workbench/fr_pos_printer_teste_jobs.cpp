// The operations that open and close the printer: the activate button and the two
// operations of a print job.
#include "workbench/fr_pos_printer_teste.h"

#include "posprinter/job_settings.h"

#include <exception>

namespace mesaflux::workbench {

using namespace posprinter;

std::unique_lock<std::mutex> TFrPosPrinterTeste::BloquearTrabalho() { return std::unique_lock(FTrabalho); }

void TFrPosPrinterTeste::bAtivarClick() {
    std::lock_guard trabalho(FTrabalho);
    if (!btSerialEnabled()) {
        FPosPrinter1.Desativar();
        DefinirbAtivarCaption("Ativar");
        DefinirbtSerialEnabled(true);
        return;
    }

    // Whatever happens, the window comes back showing the printer's own model and port.
    const auto finalizar = [this] {
        DefinirJanela(true);
        CarregarNumero(TControle::cbxModelo, FPosPrinter1.Modelo(), false);
        CarregarTexto(TControle::cbxPorta, FPosPrinter1.Porta());
    };
    DefinirJanela(false);
    try {
        using C = TControle;
        for (C c : {C::cbxModelo, C::cbxPorta, C::edLog, C::seLinhasBuffer, C::seLinhasPular, C::seEspLinhas,
                    C::seColunas, C::cbControlePorta, C::cbCortarPapel, C::cbTraduzirTags, C::cbIgnorarTags,
                    C::cbxPagCodigo, C::cbHRI, C::seBarrasLargura, C::seBarrasAltura, C::seQRCodeTipo,
                    C::seQRCodeLarguraModulo, C::seQRCodeErrorLevel, C::seLogoKC1, C::seLogoKC2, C::seLogoFatorX,
                    C::seLogoFatorY})
            CopiarParaImpressora(c);
        FPosPrinter1.Ativar();
        DefinirbtSerialEnabled(false);
        DefinirbAtivarCaption("Desativar");
        GravarConfiguracoesBloqueado();
    } catch (...) {
        finalizar();
        throw;
    }
    finalizar();
}

bool TFrPosPrinterTeste::AtivarPosPrinter(const std::string& printer) {
    // A printer left open by the previous job or by the operator is closed first.
    if (!btSerialEnabled()) {
        FPosPrinter1.Desativar();
        DefinirbAtivarCaption("Ativar");
        DefinirbtSerialEnabled(true);
    }

    bool ativou = false;
    try {
        DefinirbAtivarEnabled(false);
        AplicarConfiguracaoDeTrabalho(FPosPrinter1, ppEscPosEpson, "RAW:" + printer, ArquivoLogImpressora());
        FPosPrinter1.Ativar();
        DefinirbtSerialEnabled(false);
        DefinirbAtivarCaption("Desativar");
        ativou = true;
        // The printer is open and fine: a settings file that cannot be written must
        // not cost the job.
        try {
            GravarConfiguracoesBloqueado();
        } catch (const std::exception& e) {
            if (FGeraLog) FGeraLog(std::string("Erro ao gravar configurações - ") + e.what());
        }
    } catch (...) {
        // The job is answered as a printer not found; the reason is not passed on.
        ativou = false;
    }

    DefinirbAtivarEnabled(true);
    CarregarNumero(TControle::cbxModelo, ppEscPosEpson, false);
    CarregarTexto(TControle::cbxPorta, printer);
    return ativou;
}

void TFrPosPrinterTeste::ImprimirPosPrinter(const std::string& textprint) {
    FPosPrinter1.Buffer().SetText(textprint);
    FPosPrinter1.Imprimir("", false, true, true, 1);
}

}  // namespace mesaflux::workbench
