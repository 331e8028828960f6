/*
 * Loads and saves the [Servidor] section of an INI file with SimpleIni and manages the stored user
 * name and password hash. Load and Save both read the whole file first, so Save rewrites only this
 * section's keys. Save writes through a temporary file and a rename. Neither credential method
 * writes the file, so the caller must call Save afterwards.
 */
#include "shell/server_config.h"

#include "server/basic_credentials.h"
#include "shell/activity_log.h"

#include <SimpleIni.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace mesaflux::shell {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSecao = "Servidor";

// A missing file reads as empty.
void LoadIni(CSimpleIniA& ini, const std::string& path) {
    std::error_code ec;
    // A missing file leaves ini empty, so every later read returns the default passed to it.
    if (!fs::exists(path, ec)) return;
    if (ini.LoadFile(path.c_str()) < 0) throw std::runtime_error("Não foi possível ler o arquivo de configurações " + path);
}

}  // namespace

TServerConfig::TServerConfig(std::string path) : FArquivo(std::move(path)) {}

void TServerConfig::Load() {
    CSimpleIniA ini(/*isUtf8=*/true);
    LoadIni(ini, FArquivo);
    // Each read passes the current field as its default, so an absent key keeps the value already
    // held.
    Porta = static_cast<int>(ini.GetLongValue(kSecao, "Porta", Porta));
    Usuario = ini.GetValue(kSecao, "Usuario", Usuario.c_str());
    SenhaHash = ini.GetValue(kSecao, "SenhaHash", SenhaHash.c_str());
    PastaLogs = ini.GetValue(kSecao, "PastaLogs", PastaLogs.c_str());
    PastaWeb = ini.GetValue(kSecao, "PastaWeb", PastaWeb.c_str());
    TempoLimiteRequisicao = static_cast<int>(ini.GetLongValue(kSecao, "TempoLimiteRequisicao", TempoLimiteRequisicao));
    const long limite = ini.GetLongValue(kSecao, "LimiteCorpo", static_cast<long>(LimiteCorpo));
    // The checks come after the reads: a throw leaves the fields above already changed, while
    // LimiteCorpo keeps its old value.
    if (Porta < 0 || Porta > 65535) throw std::runtime_error("Porta inválida em [Servidor]: " + std::to_string(Porta));
    if (limite <= 0) throw std::runtime_error("LimiteCorpo inválido em [Servidor]: " + std::to_string(limite));
    LimiteCorpo = static_cast<std::size_t>(limite);
}

void TServerConfig::Save() const {
    // Re-read the file so sections written meanwhile by the workbench are kept.
    CSimpleIniA ini(/*isUtf8=*/true);
    LoadIni(ini, FArquivo);
    ini.SetLongValue(kSecao, "Porta", Porta);
    ini.SetValue(kSecao, "Usuario", Usuario.c_str());
    ini.SetValue(kSecao, "SenhaHash", SenhaHash.c_str());
    ini.SetValue(kSecao, "PastaLogs", PastaLogs.c_str());
    ini.SetValue(kSecao, "PastaWeb", PastaWeb.c_str());
    ini.SetLongValue(kSecao, "TempoLimiteRequisicao", TempoLimiteRequisicao);
    ini.SetLongValue(kSecao, "LimiteCorpo", static_cast<long>(LimiteCorpo));
    std::error_code ec;
    const fs::path target(FArquivo);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Write beside and rename, so a crash never leaves half a settings file.
    const std::string temp = FArquivo + ".tmp";
    // Writes key=value lines with no blanks around the equals sign.
    ini.SetSpaces(false);
    if (ini.SaveFile(temp.c_str(), /*addSignature=*/false) < 0) throw std::runtime_error("Não foi possível gravar o arquivo de configurações " + FArquivo);
    // Owner-only permissions are set on the temporary file, so the file holding the hash never
    // appears with wider ones. Each call resets ec, so only the rename's outcome decides whether
    // Save throws.
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, ec);
    fs::rename(temp, target, ec);
    if (ec) throw std::runtime_error("Não foi possível gravar o arquivo de configurações " + FArquivo + ": " + ec.message());
}

bool TServerConfig::GarantirCredenciais() {
    // A valid stored hash is kept, and false tells the caller that nothing needs saving.
    if (server::TBasicCredentials::IsHash(SenhaHash)) return false;
    SenhaHash = server::TBasicCredentials::HashPassword(kSenhaInicial);
    return true;
}

void TServerConfig::DefinirCredenciais(const std::string& usuario, const std::string& senha) {
    if (usuario.empty()) throw std::invalid_argument("O nome de usuário não pode ser vazio");
    // Basic authentication splits user and password at the first colon, so a colon in the name
    // would break login.
    if (usuario.find(':') != std::string::npos) throw std::invalid_argument("O nome de usuário não pode conter \":\"");
    Usuario = usuario;
    SenhaHash = server::TBasicCredentials::HashPassword(senha);
}

std::string TServerConfig::PastaLogsEfetiva() const { return PastaLogs.empty() ? PastaLogsPadrao() : PastaLogs; }

std::string TServerConfig::PastaWebEfetiva() const {
    if (!PastaWeb.empty()) return PastaWeb;
    // Without PastaWeb, the web folder is "www" beside the INI file, or relative to the working
    // directory when the path has no folder part.
    return (fs::path(FArquivo).parent_path() / "www").string();
}

}  // namespace mesaflux::shell
