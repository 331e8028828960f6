// What the workbench shows: the settings controls, the state signals that print jobs
// read and write (activate button, serial button, the window), the event memo and the
// fixed lists; and the change notices a view subscribes to. Plain values; the observer
// list is thread-safe.
#pragma once

#include "workbench/workbench_controls.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mesaflux::workbench {

struct TEstadoBancada {
    TConfiguracoesBancada Controles;
    // Inactive printer: caption "Ativar" and btSerial enabled; active: "Desativar" and
    // btSerial disabled.
    std::string bAtivarCaption = "Ativar";
    bool bAtivarEnabled = true;
    bool btSerialEnabled = true;
    // Shown only while the port is a serial port.
    bool btSerialVisible = true;
    // Disabled while the activate button configures and opens the printer.
    bool JanelaEnabled = true;
    // The event memo: the printer component's trace lines, the most recent last.
    std::deque<std::string> mLog;
    std::vector<std::string> cbxModeloItens;
    std::vector<std::string> cbxPagCodigoItens;
    std::vector<std::string> cbxPortaItens;
};

// One change of what the workbench shows. Which fields carry the new state depends on
// the control:
//   settings controls: Valor (numbers, list indexes, check boxes as 0/1) or Texto;
//   bAtivar: Texto (caption) and Habilitado; btSerial: Habilitado and Visivel;
//   Janela: Habilitado; mLog: Texto, the line added; Listas: nothing (read the state).
struct TAlteracao {
    explicit TAlteracao(TControle controle, int valor = 0) : Controle(controle), Valor(valor) {}

    TControle Controle;
    int Valor = 0;
    std::string Texto;
    bool Habilitado = true;
    bool Visivel = true;
};

// Told of every change, on the thread that made it (a print job's request thread or the
// operator's thread), after the change is visible in the state. An observer hands the
// notice on (for example queued to the window's thread); it must not start workbench
// operations that take the job lock, since a job may be holding it.
using TObservador = std::function<void(const TAlteracao&)>;

class TObservadores {
public:
    // Returns the id that cancels the subscription.
    std::size_t Assinar(TObservador o);
    void Cancelar(std::size_t id);
    void Notificar(const TAlteracao& a) const;

private:
    using TLista = std::vector<std::pair<std::size_t, TObservador>>;
    mutable std::mutex FMutex;
    // Replaced, never changed in place: a notice runs over the list it started with.
    std::shared_ptr<const TLista> FLista = std::make_shared<const TLista>();
    std::size_t FProximo = 1;
};

}  // namespace mesaflux::workbench
