// The printer workbench without its window: owns the one printer component of the
// program (`PosPrinter1`), the values of every settings control, the signals that show
// whether the printer is active, the event memo and the settings file; and runs the two
// operations of a print job.
//
// Threads: one job lock serialises everything that drives the printer. A print job
// holds it (BloquearTrabalho) from AtivarPosPrinter to the end of ImprimirPosPrinter;
// the operator's actions (activate, control changes that reach the printer, reading and
// writing the settings) take it themselves, so they wait for a running job and a job
// waits for them. The shown state has a lock of its own: Estado() may be read from any
// thread at any time. Observers hear of every change on the thread that made it.
#pragma once

#include "posprinter/pos_printer.h"
#include "workbench/workbench_controls.h"
#include "workbench/workbench_ini.h"
#include "workbench/workbench_state.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace mesaflux::workbench {

class TFrPosPrinterTeste {
public:
    // Writes one line to the activity log.
    using TGeraLog = std::function<void(const std::string&)>;

    // At most this many lines stay in the event memo; older ones give way.
    static constexpr std::size_t kMaxLinhasLog = 2000;

    // The workbench as designed, before any settings are read: an Epson printer with no
    // port, document name "PosPrinterDemo", no paper cut, status checked before printing.
    // Nothing is read or written yet.
    TFrPosPrinterTeste(std::string arquivoConfiguracao, TGeraLog geraLog);
    ~TFrPosPrinterTeste();
    TFrPosPrinterTeste(const TFrPosPrinterTeste&) = delete;
    TFrPosPrinterTeste& operator=(const TFrPosPrinterTeste&) = delete;

    // ---- Window life ----
    // Fills the lists of models, code pages and ports, then reads the settings file.
    void FormCreate();
    // Writes the settings file.
    void FormClose();
    void PreencherListas();
    // Reads the settings file into the controls; values reach the printer as the
    // controls' change rules say. Errors of the printer component propagate (a bad
    // "DeviceParams" among them).
    void LerConfiguracoes();
    // Writes the settings file from the controls. std::runtime_error("Unable to write to
    // " + path) on failure.
    void GravarConfiguracoes();

    // ---- Print jobs ----
    // The job lock. Hold it from AtivarPosPrinter to the end of ImprimirPosPrinter; while
    // held, call no other operation of this object from the same thread.
    std::unique_lock<std::mutex> BloquearTrabalho();
    // Closes the printer when it is active, gives it the fixed job settings for the spooler
    // printer `printer` and opens it; false when that fails. A failure to write the
    // settings file afterwards goes to the activity log and the job goes on. The caller
    // holds the job lock.
    bool AtivarPosPrinter(const std::string& printer);
    // Prints `textprint` (lines split at CR, LF or both; tags translated) on the printer
    // opened by AtivarPosPrinter. Errors of the printer propagate. The caller holds the
    // job lock.
    void ImprimirPosPrinter(const std::string& textprint);

    // ---- Operator actions (each takes the job lock) ----
    // Activate toggle: closes an active printer, else copies every control into the
    // printer, opens it and writes the settings file. Errors propagate after the window
    // is enabled again and the model and port boxes show the printer's own values.
    void bAtivarClick();
    // The operator changes a control: spin edits (bounded), the model and code page lists
    // (index), check boxes, the port and log file boxes. Controls with a change handler
    // pass the value to the printer at once; errors of the printer propagate (a refused
    // model puts the printer's model back into the list; a refused port shows the
    // printer's port again). std::invalid_argument for a control of another type or an
    // index outside its list.
    void AlterarNumero(TControle controle, int valor);
    void AlterarMarcado(TControle controle, bool valor);
    void AlterarTexto(TControle controle, const std::string& valor);

    // ---- What the window shows ----
    TEstadoBancada Estado() const;
    TConfiguracoesBancada Controles() const;
    std::size_t Assinar(TObservador observador) { return FObservadores.Assinar(std::move(observador)); }
    void CancelarAssinatura(std::size_t id) { FObservadores.Cancelar(id); }

    // The printer component. Only under the job lock.
    posprinter::TPosPrinter& PosPrinter1() { return FPosPrinter1; }
    const std::string& ArquivoConfiguracao() const { return FArquivo.Arquivo(); }
    // The trace log file the printer gets from `edLog`: a relative name lies in the
    // settings file's folder; "" when the box is empty.
    std::string ArquivoLogImpressora() const;

private:
    // The component's trace lines go to the event memo and on to its own log file.
    void PosPrinter1GravarLog(const std::string& ALogLine, bool& Tratado);
    void GravarConfiguracoesBloqueado();
    void LerConfiguracoesBloqueado();
    // Copies one control's value into the printer component.
    void CopiarParaImpressora(TControle controle);
    // The change handlers with rules of their own.
    void cbxModeloChange();
    void cbxPortaChange();
    // Loads a value as the window would: a change runs the change handler (when asked).
    void CarregarNumero(TControle controle, int valor, bool executarHandler);
    void CarregarMarcado(TControle controle, bool valor);
    void CarregarTexto(TControle controle, const std::string& valor);
    // State signals; each notifies its observers when it changes.
    void DefinirbAtivarCaption(const std::string& caption);
    void DefinirbAtivarEnabled(bool habilitado);
    void DefinirbtSerialEnabled(bool habilitado);
    void DefinirbtSerialVisible(bool visivel);
    void AlterarbAtivar(const std::function<void(TEstadoBancada&)>& mudar);
    void AlterarbtSerial(const std::function<void(TEstadoBancada&)>& mudar);
    void DefinirJanela(bool habilitada);
    bool btSerialEnabled() const;
    void Notificar(const TAlteracao& a) const { FObservadores.Notificar(a); }

    posprinter::TPosPrinter FPosPrinter1;
    TArquivoConfiguracoes FArquivo;
    TGeraLog FGeraLog;
    std::mutex FTrabalho;
    mutable std::mutex FEstadoMutex;
    TEstadoBancada FEstado;
    TObservadores FObservadores;
};

}  // namespace mesaflux::workbench
