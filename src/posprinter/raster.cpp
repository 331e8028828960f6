/*
 * Converts raster strings to and from a monochrome BMP file, to and from ASCII art, and into
 * column bands. The BMP reader takes the pixel offset, image size, width and height from fixed
 * header offsets. It validates them against the stream length before any row is copied, and it
 * reverses the row order, because BMP stores rows bottom-up. The BMP writer reverses the rows the
 * same way and pads each one to 4 bytes.
 */
#include "posprinter/raster.h"

#include "common/text_utils.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace mesaflux::posprinter {

namespace {

using common::InteiroLE;

// Builds the value from the last byte down, so bytes 01 02 give 0x0201 = 513; callers must make
// sure pos + n lies inside s, and n must be at most 4.
std::int64_t LerLE(std::string_view s, std::size_t pos, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    return v;
}

std::int32_t LerInt32(std::string_view s, std::size_t pos) {
    // Reinterpreting the bits as signed makes a stored negative width or height come out negative,
    // so the checks below reject it.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LerLE(s, pos, 4)));
}

[[noreturn]] void DadosIncompletos() {
    throw EImage("Erro de leitura: dados do Bitmap menores que o informado no cabeçalho");
}

void ExigirLargura(int AWidth, const char* funcao) {
    if (AWidth < 1) throw EImage(std::string(funcao) + ": AWidth é obrigatório");
}

// Rounds up to whole bytes: a width of 12 needs 2 bytes.
std::size_t BytesPorLinha(int AWidth) { return (static_cast<std::size_t>(AWidth) + 7) / 8; }

}  // namespace

bool StreamEhBMP(std::string_view stream, bool VerificarMono) {
    if (stream.size() < 2 || stream[0] != 'B' || stream[1] != 'M') return false;
    if (!VerificarMono) return true;
    if (stream.size() < 30) return false;
    // Offsets 26 and 28 are the plane count and the bits per pixel of the BMP info header, and
    // reading both needs 30 bytes.
    return LerLE(stream, 26, 2) == 1 && LerLE(stream, 28, 2) == 1;
}

ByteString BMPMonoStreamParaRasterStr(std::string_view stream, bool Inverter, int& AWidth, int& AHeight) {
    if (!StreamEhBMP(stream, true)) throw EImage("Imagem não é BMP Monocromática");
    // Offset 34 holds the 4-byte image size field, the last header field read, so 38 bytes are
    // needed.
    if (stream.size() < 38) DadosIncompletos();

    const std::int64_t inicio = LerLE(stream, 10, 4);
    std::int64_t tamanho = LerLE(stream, 34, 4);
    const std::int32_t largura = LerInt32(stream, 18);
    const std::int32_t altura = LerInt32(stream, 22);
    if (altura <= 0) throw EImage("Altura do Bitmap [" + std::to_string(altura) + "] inválida");
    // The cap keeps 8 * ceil(width / 8), returned in AWidth, within int.
    if (largura <= 0 || largura > INT_MAX - 7)
        throw EImage("Largura do Bitmap [" + std::to_string(largura) + "] inválida");

    const std::int64_t total = static_cast<std::int64_t>(stream.size());
    if (inicio > total) DadosIncompletos();
    const std::int64_t b = (static_cast<std::int64_t>(largura) + 7) / 8;
    // A stored size of 0 is replaced by everything after the pixel offset.
    if (tamanho == 0) tamanho = total - inicio;
    // Stored row length: whole bits per row, rounded up to bytes. A size of 400 with a height of
    // 100 gives 32 bits, so 4 bytes. A width of 20 needs b = 3, so the size passes. Since b is at
    // least 1, passing the check leaves passo at least 1 for the division below.
    const std::int64_t passo = (tamanho * 8 / altura + 7) / 8;
    // A stored row shorter than the picture's row means the header lies about the size.
    if (passo < b)
        throw EImage("Tamanho da imagem do Bitmap [" + std::to_string(tamanho) + "] inválido");
    const std::int64_t disponivel = total - inicio;
    // Checks that the last row's start plus b bytes fits, (altura - 1) * passo + b <= disponivel,
    // in division form so the product cannot overflow. With 400 bytes, b 3 and passo 4, 397 / 4 =
    // 99 allows 100 rows.
    if (disponivel < b || (altura - 1) > (disponivel - b) / passo) DadosIncompletos();

    // A width of 20 comes out as 24.
    AWidth = static_cast<int>(8 * b);
    AHeight = altura;
    const bool parcial = largura % 8 != 0;
    ByteString raster;
    raster.resize(static_cast<std::size_t>(b * altura));
    char* out = raster.data();
    // Starts from the last stored row, the top of the picture, so the raster comes out top first.
    for (std::int64_t linha = altura - 1; linha >= 0; --linha) {
        const char* in = stream.data() + inicio + linha * passo;
        for (std::int64_t k = 0; k < b; ++k) {
            // When inverting a row whose width is not a multiple of 8, the whole last byte is
            // written as 0 rather than inverted.
            if (!Inverter) *out++ = in[k];
            else if (parcial && k == b - 1) *out++ = 0;
            else *out++ = static_cast<char>(~in[k]);
        }
    }
    return raster;
}

std::vector<std::string> RasterStrToAscII(std::string_view raster, int AWidth, bool Inverter) {
    ExigirLargura(AWidth, "RasterStrToAscII");
    const std::size_t b = BytesPorLinha(AWidth);
    // Integer division drops a trailing incomplete row.
    const std::size_t linhas = raster.size() / b;
    std::vector<std::string> out(linhas);
    for (std::size_t l = 0; l < linhas; ++l) {
        std::string& s = out[l];
        s.reserve(8 * b);
        for (std::size_t k = 0; k < b; ++k) {
            auto v = static_cast<unsigned char>(raster[l * b + k]);
            if (Inverter) v = static_cast<unsigned char>(~v);
            // Bits are written from the most significant, so a width of 12 still gives 16
            // characters, padding bits included.
            for (int bit = 7; bit >= 0; --bit) s += ((v >> bit) & 1) ? '1' : '0';
        }
    }
    return out;
}

ByteString AscIIParaRasterStr(const std::vector<std::string>& linhas, int& AWidth, int& AHeight) {
    AWidth = 0;
    AHeight = 0;
    if (linhas.empty()) return {};
    if (linhas.size() < 2) throw EImage("AscIIParaRasterStr: a imagem precisa de ao menos 2 linhas");
    const std::size_t largura = linhas[1].size();
    const std::size_t b = (largura + 7) / 8;
    // The side check runs first, so b is at most 8192 and the product cannot overflow before the
    // byte limit is tested.
    if (largura > kMaxLadoImagem || linhas.size() > kMaxLadoImagem || b * linhas.size() > kMaxBytesRaster)
        throw EImage("AscIIParaRasterStr: imagem muito grande (" + std::to_string(largura) + " x " +
                     std::to_string(linhas.size()) + ")");

    ByteString raster(b * linhas.size(), '\0');
    char* out = raster.data();
    for (const std::string& linha : linhas) {
        // Characters past 8 * b are ignored, and a shorter line leaves its remaining bits 0; any
        // character other than '1' is a blank dot.
        const std::size_t n = std::min(linha.size(), 8 * b);
        for (std::size_t i = 0; i < n; ++i)
            if (linha[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
        out += b;
    }
    // Unlike the BMP reader, the width is returned as the second line's length, not rounded to
    // bytes.
    AWidth = static_cast<int>(largura);
    AHeight = static_cast<int>(linhas.size());
    return raster;
}

std::vector<ByteString> RasterStrParaColunas(std::string_view raster, int AWidth, int n) {
    ExigirLargura(AWidth, "RasterStrToAscII");
    const std::size_t b = BytesPorLinha(AWidth);
    const std::size_t altura = raster.size() / b;
    if (altura == 0) return {};
    // With a height of 20 and n of 0, this gives 3 bytes and bands of 24 dots. With n of 3 and a
    // height of 50, it gives 3 bands of 24 dots.
    std::size_t bytesColuna = n <= 0 || static_cast<std::size_t>(n) > altura ? (altura + 7) / 8
                                                                             : static_cast<std::size_t>(n);
    const std::size_t alturaFaixa = 8 * bytesColuna;
    const std::size_t faixas = (altura + alturaFaixa - 1) / alturaFaixa;
    const auto colunas = static_cast<std::size_t>(AWidth);

    std::vector<ByteString> out(faixas);
    for (std::size_t f = 0; f < faixas; ++f) {
        ByteString& faixa = out[f];
        faixa.resize(colunas * bytesColuna);
        for (std::size_t c = 0; c < colunas; ++c) {
            const std::size_t byteLinha = c / 8;
            const int desloc = 7 - static_cast<int>(c % 8);
            for (std::size_t j = 0; j < bytesColuna; ++j) {
                unsigned v = 0;
                const std::size_t topo = f * alturaFaixa + 8 * j;
                for (std::size_t r = topo; r < topo + 8; ++r) {
                    v <<= 1;
                    // Rows past the height add 0 bits, so the last band is padded with blank dots
                    // at the bottom.
                    if (r < altura) v |= (static_cast<unsigned char>(raster[r * b + byteLinha]) >> desloc) & 1u;
                }
                // Each column takes bytesColuna consecutive bytes, top byte first.
                faixa[c * bytesColuna + j] = static_cast<char>(v);
            }
        }
    }
    return out;
}

ByteString RasterStrParaBMPMono(std::string_view raster, int AWidth, bool Inverter) {
    ExigirLargura(AWidth, "RasterStrParaBMPMono");
    const std::size_t b = BytesPorLinha(AWidth);
    const std::size_t linhas = raster.size() / b;
    // Rows are padded to a multiple of 4 bytes; a width of 20 gives 4 bytes, and p is never below
    // b.
    const std::size_t p = 4 * ((static_cast<std::size_t>(AWidth) + 31) / 32);
    const std::size_t d = linhas * p;

    ByteString s;
    // 62 bytes: a 14-byte file header, a 40-byte info header and an 8-byte two-entry palette.
    s.reserve(62 + d);
    s += "BM";
    s += InteiroLE(static_cast<std::int64_t>(d + 62), 4);
    s += InteiroLE(0, 4);
    s += InteiroLE(62, 4);
    s += InteiroLE(40, 4);
    s += InteiroLE(AWidth, 4);
    // A positive height marks the rows as stored bottom-up, matching the reversed row loop below.
    s += InteiroLE(static_cast<std::int64_t>(linhas), 4);
    s += InteiroLE(1, 2);
    s += InteiroLE(1, 2);
    s += InteiroLE(0, 4);
    s += InteiroLE(static_cast<std::int64_t>(d), 4);
    s += InteiroLE(0, 4);
    s += InteiroLE(0, 4);
    // The colour count 2 matches the two palette entries appended next.
    s += InteiroLE(2, 4);
    s += InteiroLE(0, 4);
    s += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    // Counts down from the last raster row, so the bottom row is written first as BMP requires.
    for (std::size_t l = linhas; l-- > 0;) {
        for (std::size_t k = 0; k < b; ++k) {
            const char v = raster[l * b + k];
            s += Inverter ? static_cast<char>(~v) : v;
        }
        s.append(p - b, '\0');
    }
    return s;
}

}  // namespace mesaflux::posprinter
