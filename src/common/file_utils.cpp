/*
 * Writes bytes to files by opening, writing once and closing on each call. GravarLinhaLog appends
 * one line ending in CR LF through GravarArquivo and swallows every error.
 */
#include "common/file_utils.h"

#include "common/text_utils.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace mesaflux::common {

namespace fs = std::filesystem;

void GravarArquivo(const std::string& arquivo, std::string_view bytes, bool anexar,
                   bool criarPastas, bool quebraLinha) {
    if (arquivo.empty()) return;
    std::error_code ec;
    const fs::path caminho(arquivo);
    // A failed check counts as a missing file.
    const bool existe = fs::exists(caminho, ec);
    // An existing file stays untouched for empty data, so "wb" does not empty it and no bare CR LF
    // is appended.
    if (existe && bytes.empty()) return;
    if (!existe && criarPastas && caminho.has_parent_path()) {
        fs::create_directories(caminho.parent_path(), ec);
        if (ec) throw std::system_error(ec, "Erro ao criar pasta de " + arquivo);
    }

    std::string dados(bytes);
    if (quebraLinha) dados += "\r\n";

    // Append mode writes each call's data with one write at the end of the file, so lines
    // of concurrent writers never interleave.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
        std::fopen(arquivo.c_str(), anexar ? "ab" : "wb"), &std::fclose);
    if (!f) throw std::system_error(errno, std::generic_category(), "Erro ao abrir " + arquivo);
    // Unbuffered, so the data goes to the system in the fwrite call itself rather than through a
    // stream buffer.
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
    if (!dados.empty() && std::fwrite(dados.data(), 1, dados.size(), f.get()) != dados.size())
        throw std::system_error(errno, std::generic_category(), "Erro ao gravar " + arquivo);
    // Released before closing so the unique_ptr does not close the stream a second time. A failed
    // close is reported like a failed write.
    if (std::fclose(f.release()) != 0)
        throw std::system_error(errno, std::generic_category(), "Erro ao fechar " + arquivo);
}

void GravarLinhaLog(const std::string& arquivo, std::string_view linha, bool traduz) {
    if (arquivo.empty()) return;
    try {
        if (traduz) GravarArquivo(arquivo, TextoLegivel(linha), true, false, true);
        else GravarArquivo(arquivo, linha, true, false, true);
    } catch (...) {
        // A trace log must never disturb printing.
    }
}

}  // namespace mesaflux::common
