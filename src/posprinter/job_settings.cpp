/*
 * Applies one print job's fixed settings to a component through its setters, in the order listed
 * in the declaration.
 */
#include "posprinter/job_settings.h"

#include "posprinter/pos_printer.h"

namespace mesaflux::posprinter {

void AplicarConfiguracaoDeTrabalho(TPosPrinter& pp, TPosPrinterModelo AModelo, const std::string& APorta,
                                   const std::string& AArqLOG) {
    // Model and port are set first; if either raises, none of the later settings is applied.
    pp.SetModelo(AModelo);
    pp.SetPorta(APorta);
    pp.SetArqLOG(AArqLOG);
    pp.SetLinhasBuffer(0);
    pp.SetLinhasEntreCupons(0);
    pp.SetEspacoEntreLinhas(0);
    pp.SetColunasFonteNormal(48);
    pp.SetControlePorta(false);
    pp.SetCortaPapel(true);
    pp.SetTraduzirTags(true);
    pp.SetIgnorarTags(false);
    // The code page is set explicitly here, whatever the component held before.
    pp.SetPaginaDeCodigo(pc850);
    pp.ConfigBarras().SetMostrarCodigo(false);
    pp.ConfigBarras().SetLarguraLinha(0);
    pp.ConfigBarras().SetAltura(0);
    pp.ConfigQRCode().SetTipo(2);
    pp.ConfigQRCode().SetLarguraModulo(4);
    pp.ConfigQRCode().SetErrorLevel(0);
    pp.ConfigLogo().SetKeyCode1(32);
    pp.ConfigLogo().SetKeyCode2(32);
    pp.ConfigLogo().SetFatorX(1);
    pp.ConfigLogo().SetFatorY(1);
}

}  // namespace mesaflux::posprinter
