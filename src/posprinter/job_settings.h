// The fixed printer set-up of one print job of the server: model, port, trace log file
// and the job's values of every other setting. Same thread rules as the component.
#pragma once

#include "posprinter/pos_printer_types.h"

#include <string>

namespace mesaflux::posprinter {

class TPosPrinter;

// Applies, in this order: Modelo, Porta, ArqLOG, LinhasBuffer 0, LinhasEntreCupons 0,
// EspacoEntreLinhas 0, ColunasFonteNormal 48, ControlePorta false, CortaPapel true,
// TraduzirTags true, IgnorarTags false, PaginaDeCodigo pc850, barcode settings 0, QR code
// model 2 / module 4 / level 0, logo key codes 32 32 and factors 1 1. Drawer, cut type,
// page mode, device parameters and VerificarImpressora are left as they are. Errors of
// SetModelo/SetPorta propagate (the port cannot change while the device is open).
void AplicarConfiguracaoDeTrabalho(TPosPrinter& APosPrinter, TPosPrinterModelo AModelo, const std::string& APorta,
                                   const std::string& AArqLOG);

}  // namespace mesaflux::posprinter
