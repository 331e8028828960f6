// The server's settings in section [Servidor] of the program's INI file. Other
// sections belong to the printer workbench and survive every write untouched.
// Not thread-safe: loaded and saved by the controlling thread only.
#pragma once

#include <cstddef>
#include <string>

namespace mesaflux::shell {

class TServerConfig {
public:
    explicit TServerConfig(std::string path);

    // Reads [Servidor]; a missing file or key keeps its default. Throws on an unreadable file.
    void Load();
    // Writes [Servidor] back, keeping every other section and key of the file as it is now.
    void Save() const;

    const std::string& Arquivo() const { return FArquivo; }

    int Porta = 8083;
    std::string Usuario = "userzelmor";
    std::string SenhaHash;
    std::string PastaLogs;
    std::string PastaWeb;
    int TempoLimiteRequisicao = -1;
    std::size_t LimiteCorpo = 8388608;

    // The password of an installation that has none yet.
    static constexpr const char* kSenhaInicial = "lufdag";

    // Hashes the initial password when no valid hash is stored; true when it changed anything.
    bool GarantirCredenciais();
    // Stores a new user name and the hash of `senha`.
    void DefinirCredenciais(const std::string& usuario, const std::string& senha);

    std::string PastaLogsEfetiva() const;
    std::string PastaWebEfetiva() const;

private:
    std::string FArquivo;
};

}  // namespace mesaflux::shell
