/*
 * Reads and writes the workbench's settings in an INI file through SimpleIni, with
 * DefinicoesControles() deciding which section and key each control uses. Ler starts from the
 * caller's defaults and replaces each value with the matching key found in the file, then reads
 * the printer's DeviceParams. Gravar first loads the current file so other sections and keys
 * survive, then sets every control's key and serialises the result. It returns without touching
 * the disk when the text is unchanged; otherwise it writes a temporary file beside the target,
 * copies the permissions and renames it over the target. CarregarArquivo's three outcomes tell a
 * missing file (defaults, or a new file) apart from an unreadable one (defaults, or a failure).
 */
#include "workbench/workbench_ini.h"

#include <SimpleIni.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace mesaflux::workbench {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSecaoPosPrinter = "PosPrinter";
constexpr const char* kChaveDeviceParams = "DeviceParams";

// Ausente is used only when the path does not exist; Ilegivel covers status errors, paths that are
// not regular files (a folder), failures to open or read, and text that SimpleIni rejects.
enum class TLeitura { Ausente, Lido, Ilegivel };

// Loads the whole file into memory in binary and hands it to SimpleIni; on success it also passes
// the raw text out through `conteudo`, so Gravar can compare its output with it.
TLeitura CarregarArquivo(CSimpleIniA& ini, const std::string& arquivo, std::string* conteudo = nullptr) {
    std::error_code ec;
    const fs::file_status st = fs::status(arquivo, ec);
    // This is tested before `ec` because a missing path may also set an error code, and it must
    // still count as absent rather than unreadable.
    if (st.type() == fs::file_type::not_found) return TLeitura::Ausente;
    if (ec || st.type() != fs::file_type::regular) return TLeitura::Ilegivel;
    std::string dados;
    try {
        std::ifstream in(arquivo, std::ios::binary);
        if (!in) return TLeitura::Ilegivel;
        dados.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Only bad() marks a read error; running into end of file is the normal way the copy
        // stops.
        if (in.bad()) return TLeitura::Ilegivel;
    } catch (const std::exception&) {
        return TLeitura::Ilegivel;
    }
    // A negative SimpleIni result means the text could not be parsed, and `conteudo` is then left
    // untouched.
    if (ini.LoadData(dados) < 0) return TLeitura::Ilegivel;
    if (conteudo) *conteudo = std::move(dados);
    return TLeitura::Lido;
}

// A decimal integer with an optional sign, the whole text; anything else is no number.
bool LerInteiro(const char* texto, int& valor) {
    std::string_view s(texto);
    // from_chars accepts a minus sign but not a plus, so one leading '+' is stripped first: "+42"
    // gives 42, while a lone "+" leaves nothing and fails.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // The value is parsed as long long so that values just beyond int's range are caught by the
    // bounds check instead of wrapping; "3000000000" parses, exceeds the int maximum and gives
    // false.
    long long v = 0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing text also rejects the value: "12 " or "12abc" stop short of the end and count as no
    // number.
    if (erro != std::errc() || fim != s.data() + s.size()) return false;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    valor = static_cast<int>(v);
    return true;
}

// A missing key and a value that LerInteiro rejects both give `padrao`; "abc" with padrao 3
// returns 3.
int LerNumero(const CSimpleIniA& ini, const char* secao, const char* chave, int padrao) {
    const char* texto = ini.GetValue(secao, chave, nullptr);
    int v = 0;
    return texto && LerInteiro(texto, v) ? v : padrao;
}

// Unlike numbers, any value that is present, even an empty one, replaces the default.
std::string LerTexto(const CSimpleIniA& ini, const char* secao, const char* chave, const std::string& padrao) {
    const char* texto = ini.GetValue(secao, chave, nullptr);
    return texto ? std::string(texto) : padrao;
}

// A line break inside a value would start a line of its own in the file (a key or a
// section); no setting of the workbench holds control characters.
std::string TextoDeUmaLinha(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        // Keeps bytes from 0x20 upward except DEL, so UTF-8 multibyte sequences (all bytes 0x80 or
        // above) pass through unchanged, while tab, CR and LF are dropped.
        if (b >= 0x20 && b != 0x7F) r += ch;
    }
    return r;
}

std::string NomeTemporario(const std::string& arquivo) {
    std::random_device rd;
    std::ostringstream nome;
    // Two random_device draws in hex make it unlikely that the name collides with another writer's
    // temporary file in the same folder.
    nome << arquivo << ".tmp-" << std::hex << rd() << rd();
    return nome.str();
}

[[noreturn]] void FalhaGravacao(const std::string& arquivo) { throw std::runtime_error("Unable to write to " + arquivo); }

}  // namespace

TArquivoConfiguracoes::TArquivoConfiguracoes(std::string arquivo) : FArquivo(std::move(arquivo)) {}

// Working on a copy of `padroes` means a missing or unreadable file returns the defaults as they
// are.
TConfiguracoesBancada TArquivoConfiguracoes::Ler(const TConfiguracoesBancada& padroes) const {
    TConfiguracoesBancada v = padroes;
    CSimpleIniA ini(/*isUtf8=*/true);
    if (CarregarArquivo(ini, FArquivo) != TLeitura::Lido) return v;

    for (const auto& d : DefinicoesControles()) {
        const std::string secao(d.Secao), chave(d.Chave);
        switch (d.Tipo) {
            case TTipoControle::Numero:
            case TTipoControle::Lista:
                // A list stores its selected index as a number, so it shares the numeric path.
                ValorNumero(v, d.Controle) = LerNumero(ini, secao.c_str(), chave.c_str(), ValorNumero(padroes, d.Controle));
                break;
            case TTipoControle::Marcado:
                // A check box is read as a number, and any non-zero value is true ("2" is true); a
                // missing or invalid key falls back to the default, encoded as 1 or 0.
                ValorMarcado(v, d.Controle) =
                    LerNumero(ini, secao.c_str(), chave.c_str(), ValorMarcado(padroes, d.Controle) ? 1 : 0) != 0;
                break;
            case TTipoControle::Texto:
                ValorTexto(v, d.Controle) = LerTexto(ini, secao.c_str(), chave.c_str(), ValorTexto(padroes, d.Controle));
                break;
        }
    }
    // DeviceParams is not part of the control table and is read separately from the printer
    // section.
    v.DeviceParams = LerTexto(ini, kSecaoPosPrinter, kChaveDeviceParams, padroes.DeviceParams);
    return v;
}

void TArquivoConfiguracoes::Gravar(const TConfiguracoesBancada& valores) const {
    // Start from the file as it is now, so the sections of others and keys written
    // meanwhile survive; an existing file that cannot be read must not be replaced.
    CSimpleIniA ini(/*isUtf8=*/true);
    // Writes "Key=Value" with no spaces around '='.
    ini.SetSpaces(false);
    std::string atual;
    const TLeitura leitura = CarregarArquivo(ini, FArquivo, &atual);
    // A missing file is acceptable because a new one is created; only an existing file that cannot
    // be read stops the write, before anything has changed.
    if (leitura == TLeitura::Ilegivel) FalhaGravacao(FArquivo);

    const auto gravar = [&](std::string_view secao, std::string_view chave, const std::string& valor) {
        const std::string s(secao), k(chave);
        // A SetValue failure aborts the whole write while the file on disk is still untouched.
        if (ini.SetValue(s.c_str(), k.c_str(), TextoDeUmaLinha(valor).c_str()) < 0) FalhaGravacao(FArquivo);
    };
    for (const auto& d : DefinicoesControles()) {
        switch (d.Tipo) {
            case TTipoControle::Numero:
            case TTipoControle::Lista:
                gravar(d.Secao, d.Chave, std::to_string(ValorNumero(valores, d.Controle)));
                break;
            case TTipoControle::Marcado:
                gravar(d.Secao, d.Chave, ValorMarcado(valores, d.Controle) ? "1" : "0");
                break;
            case TTipoControle::Texto:
                gravar(d.Secao, d.Chave, ValorTexto(valores, d.Controle));
                break;
        }
        // DeviceParams is written right after the port control, and only when the table contains
        // that control.
        if (d.Controle == TControle::cbxPorta) gravar(kSecaoPosPrinter, kChaveDeviceParams, valores.DeviceParams);
    }

    std::string dados;
    // The INI is serialised to a string first, so the file can only ever be replaced by a complete
    // text.
    if (ini.Save(dados, /*addSignature=*/false) < 0) FalhaGravacao(FArquivo);
    // Every print job writes the file; most leave it as it was.
    if (leitura == TLeitura::Lido && dados == atual) return;

    const fs::path destino(FArquivo);
    std::error_code ec;
    const bool existe = fs::exists(destino, ec);
    // A file that may not be written stays as it is (renaming over it would succeed).
    if (existe && !std::ofstream(FArquivo, std::ios::binary | std::ios::app)) FalhaGravacao(FArquivo);
    // Missing folders are created; a failure here is not reported by itself but shows up when the
    // temporary file cannot be written.
    if (!existe && destino.has_parent_path()) fs::create_directories(destino.parent_path(), ec);

    const std::string temp = NomeTemporario(FArquivo);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(dados.data(), static_cast<std::streamsize>(dados.size()));
        // Closing before the check lets a failed flush show as a stream error, and the partial
        // temporary file is then removed.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            FalhaGravacao(FArquivo);
        }
    }
    // The file may hold the server's credentials: keep its permissions, owner only for a new one.
    fs::perms permissoes = fs::perms::owner_read | fs::perms::owner_write;
    if (existe) {
        const fs::file_status st = fs::status(destino, ec);
        // If the status cannot be read, the owner-only read/write permissions stay in place.
        if (!ec && st.permissions() != fs::perms::unknown) permissoes = st.permissions();
    }
    // The rename below resets this error code, so only the rename decides between success and
    // failure.
    fs::permissions(temp, permissoes, ec);
    // rename replaces an existing target in one step, which is what keeps readers from ever seeing
    // half a file.
    fs::rename(temp, destino, ec);
    if (ec) {
        std::error_code ignorado;
        fs::remove(temp, ignorado);
        FalhaGravacao(FArquivo);
    }
}

}  // namespace mesaflux::workbench
