// A library folder holding stand-in vendor libraries, a log of the calls they receive and
// the environment variables that set their results; everything is undone at the end.
#pragma once

#include "posprinter/hooks/pos_printer_hook.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace mesaflux::testing {

class VendorHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        LimparResultados();
        setenv("MESAFLUX_STANDIN_LOG", Log().c_str(), 1);
        posprinter::TPosPrinterHook::SetPastaBibliotecas(dir.path().string());
    }
    void TearDown() override {
        LimparResultados();
        unsetenv("MESAFLUX_STANDIN_LOG");
        posprinter::TPosPrinterHook::SetPastaBibliotecas("");
    }

    // Puts the stand-in built as `origem` ("HprtPrinter.dll", "InterfaceEpsonNF.dll") in the
    // folder under the name `destino` (the same by default).
    void Instalar(const std::string& origem, std::string destino = "") {
        if (destino.empty()) destino = origem;
        std::filesystem::copy_file(std::filesystem::path(MESAFLUX_STANDIN_DIR) / origem, dir / destino,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static void Resultado(const char* nome, const std::string& valor) { setenv(nome, valor.c_str(), 1); }

    std::string Log() const { return (dir / "calls.log").string(); }
    // The calls recorded since the last look, one per line.
    std::vector<std::string> Chamadas() {
        std::istringstream in(ReadFile(Log()));
        std::vector<std::string> linhas;
        for (std::string l; std::getline(in, l);) linhas.push_back(l);
        std::filesystem::remove(Log());
        return linhas;
    }

    TempDir dir;

private:
    static void LimparResultados() {
        for (const char* v : {"HPRT_CREATOR", "HPRT_OPEN", "HPRT_CLOSE", "HPRT_READ_LEN", "EPSONNF_INICIA",
                              "EPSONNF_FECHA", "EPSONNF_TX", "EPSONNF_STATUS", "EPSONNF_GAVETA", "EPSONNF_MODELO_OK",
                              "EPSONNF_SERIE_OK", "EPSONNF_MODELO", "EPSONNF_SERIE"})
            unsetenv(v);
    }
};

}  // namespace mesaflux::testing
