/*
 * Builds the Daruma command bytes and reads the printer's status and information. The constructor
 * fills the fixed command table. The barcode and QR builders take their sizes from the owner's
 * barcode and QR settings and clamp them to fixed ranges. Configurar runs LerInfo on a port that
 * can answer, picks values out of its "Nome=valor" lines with ValorInfo and InteiroOu, and sets
 * FConfigurado only after it has sent the configuration command itself. ComandoInicializa reads
 * FConfigurado to decide whether each initialisation must carry that command. LerStatus and
 * LerInfo both talk to the printer through the owner's TxRx.
 */
#include "posprinter/models/esc_daruma.h"

#include "common/code_page.h"
#include "common/text_utils.h"
#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>

namespace mesaflux::posprinter {

namespace {

using common::InteiroLE;

// Condensed ratio for models up to kUltimoModeloCondensado, and for a model that cannot be read
// (taken as 0); set by the constructor and again by Configurar.
constexpr double kRazaoCondensadaPadrao = 0.8421;
// Models numbered above this take the narrower condensed font off.
constexpr int kUltimoModeloCondensado = 20000;

// Barcode type of ESC b; 0 for a tag the printer has no symbology for.
unsigned char TipoBarras(const std::string& ATag) {
    if (ATag == "<ean13>") return 1;
    if (ATag == "<ean8>") return 2;
    if (ATag == "<std>") return 3;
    if (ATag == "<inter>") return 4;
    // All four Code 128 tags map to the same type 5, and ComandoCodBarras sends the data
    // unchanged, so the variant selects nothing here.
    if (ATag == "<code128>" || ATag == "<code128a>" || ATag == "<code128b>" || ATag == "<code128c>") return 5;
    if (ATag == "<code39>") return 6;
    if (ATag == "<code93>") return 7;
    if (ATag == "<upca>") return 8;
    if (ATag == "<codabar>") return 9;
    if (ATag == "<msi>") return 10;
    if (ATag == "<code11>") return 11;
    // Any other tag, "<upce>" among them, gives 0, and ComandoCodBarras then returns the bare data
    // without a barcode command.
    return 0;
}

// The value of "Nome=valor" among the CR LF lines of an information text.
std::string ValorInfo(const std::string& info, const std::string& nome) {
    // Only CR LF ends a line. The name must equal the whole text before the first '=', and the
    // first such line wins: in "Modelo=1\r\nColunas=48\r\n", "Colunas" gives "48". A missing name
    // gives an empty string.
    std::size_t pos = 0;
    while (pos < info.size()) {
        std::size_t fim = info.find("\r\n", pos);
        if (fim == std::string::npos) fim = info.size();
        const std::string linha = info.substr(pos, fim - pos);
        const std::size_t igual = linha.find('=');
        if (igual != std::string::npos && linha.compare(0, igual, nome) == 0) return linha.substr(igual + 1);
        // Skips the CR LF. On the last line fim is the text's size, so pos passes the end and the
        // loop stops.
        pos = fim + 2;
    }
    return {};
}

int InteiroOu(const std::string& texto, int padrao) {
    int v = 0;
    const auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    // Returns padrao for empty text, a non-number, a value outside int, or trailing characters:
    // "48" gives 48, while "48 " and "" give padrao.
    if (texto.empty() || ec != std::errc() || fim != texto.data() + texto.size()) return padrao;
    return v;
}

// The n-th character (1-based) of an answer, empty when it is shorter.
ByteString Caractere(const ByteString& a, std::size_t n) { return a.size() >= n ? a.substr(n - 1, 1) : ByteString(); }

// Drops the first byte of an answer; an empty answer stays empty.
ByteString SemPrimeiro(const ByteString& a) { return a.empty() ? a : a.substr(1); }

}  // namespace

TEscDaruma::TEscDaruma(TPosPrinter& AOwner) : TPosPrinterClass(AOwner) {
    FModeloStr = "EscDaruma";
    FTagsNaoSuportadas = {"<code128c>", "<mp>"};
    FRazaoColunaFonte.Condensada = kRazaoCondensadaPadrao;

    FCmd.Zera = Bytes({0x1B, 0x40});
    FCmd.PuloDeLinha = Bytes({0x0A});
    FCmd.EspacoEntreLinhasPadrao = Bytes({0x1B, 0x32});
    FCmd.EspacoEntreLinhas = Bytes({0x1B, 0x33});
    // ESC ! 0 followed by the same byte as DesligaCondensado, so selecting the normal font also
    // ends condensed.
    FCmd.FonteNormal = Bytes({0x1B, 0x21, 0x00, 0x12});
    FCmd.FonteA = Bytes({0x14});
    // Same bytes as LigaCondensado.
    FCmd.FonteB = Bytes({0x1B, 0x0F});
    FCmd.LigaNegrito = Bytes({0x1B, 0x45});
    FCmd.DesligaNegrito = Bytes({0x1B, 0x46});
    FCmd.LigaExpandido = Bytes({0x1B, 0x57, 0x01});
    FCmd.DesligaExpandido = Bytes({0x1B, 0x57, 0x00});
    FCmd.LigaAlturaDupla = Bytes({0x1B, 0x77, 0x01});
    FCmd.DesligaAlturaDupla = Bytes({0x1B, 0x77, 0x00});
    FCmd.LigaSublinhado = Bytes({0x1B, 0x2D, 0x01});
    FCmd.DesligaSublinhado = Bytes({0x1B, 0x2D, 0x00});
    FCmd.LigaItalico = Bytes({0x1B, 0x34, 0x01});
    FCmd.DesligaItalico = Bytes({0x1B, 0x34, 0x00});
    FCmd.LigaCondensado = Bytes({0x1B, 0x0F});
    FCmd.DesligaCondensado = Bytes({0x12});
    FCmd.AlinhadoEsquerda = Bytes({0x1B, 0x6A, 0x00});
    FCmd.AlinhadoCentro = Bytes({0x1B, 0x6A, 0x01});
    FCmd.AlinhadoDireita = Bytes({0x1B, 0x6A, 0x02});
    FCmd.CorteTotal = Bytes({0x1B, 0x6D});
    // Total and partial cuts send the same command.
    FCmd.CorteParcial = Bytes({0x1B, 0x6D});
    FCmd.Beep = Bytes({0x07});
}

ByteString TEscDaruma::ComandoConfiguracao(char AOpcao) {
    // Always 42 bytes: two command bytes, 30 filler bytes, the option at offset 32, then 9 filler
    // bytes.
    ByteString r = Bytes({0x1B, 0xC6});
    r.append(30, 'X');
    r += AOpcao;
    r.append(9, 'X');
    return r;
}

ByteString TEscDaruma::ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo) {
    const unsigned char tipo = TipoBarras(ATag);
    if (tipo == 0) return ACodigo;
    const TConfigBarras& c = FPosPrinter.ConfigBarras();
    // Line width ends up from 2 to 5 and height from 50 to 200: a width of 8 gives 5, widths of 0
    // or 1 give 2, a height of 30 gives 50 and 250 gives 200.
    int largura = std::min(c.LarguraLinha(), 5);
    if (largura <= 2 || c.LarguraLinha() == 0) largura = 2;
    int altura = std::min(c.Altura(), 200);
    if (altura <= 50 || c.Altura() == 0) altura = 50;
    ByteString r = Bytes({0x1B, 0x62, tipo, static_cast<unsigned char>(largura), static_cast<unsigned char>(altura),
                          static_cast<unsigned char>(c.MostrarCodigo() ? 1 : 0)});
    r.reserve(r.size() + ACodigo.size() + 1);
    r += ACodigo;
    // A NUL byte closes the data.
    r += '\0';
    return r;
}

ByteString TEscDaruma::ComandoQrCode(const ByteString& ACodigo) {
    // The length field is two bytes; a longer code would be cut short by the printer and
    // the rest printed as text or taken as commands.
    if (ACodigo.size() + 2 > 0xFFFF) throw EPosPrinterException("QRCode muito grande");
    TConfigQRCode& c = FPosPrinter.ConfigQRCode();
    // A module setting of 0 means 5. Any other value is clamped to 3..7, so 2 gives 3 and 9 gives
    // 7.
    const int modulo = c.LarguraModulo() == 0 ? 5 : std::clamp(c.LarguraModulo(), 3, 7);
    char nivel;
    switch (c.ErrorLevel()) {
        case 1: nivel = 'M'; break;
        case 2: nivel = 'Q'; break;
        case 3: nivel = 'H'; break;
        // Level 0, or any level outside 1..3, sends a zero byte instead of a letter.
        default: nivel = '\0'; break;
    }
    if (ACodigo.size() > 256) {
        // The raised module size applies from the next code on.
        if (c.LarguraModulo() < 4) c.SetLarguraModulo(4);
        if (nivel == '\0') nivel = 'M';
    }
    ByteString r = Bytes({0x1B, 0x81});
    r.reserve(r.size() + 4 + ACodigo.size());
    // The length counts the module and level bytes as well as the data, two bytes little-endian: a
    // 100-byte code gives 102, sent as 0x66 0x00.
    r += InteiroLE(static_cast<std::int64_t>(ACodigo.size() + 2), 2);
    r += static_cast<char>(modulo);
    r += nivel;
    r += ACodigo;
    return r;
}

// One command for every drawer number.
ByteString TEscDaruma::ComandoGaveta(int) { return Bytes({0x1B, 0x70}); }

ByteString TEscDaruma::ComandoInicializa() {
    ByteString r = TPosPrinterClass::ComandoInicializa();
    // Option '1' whatever the model, because the model is only known after Configurar has queried
    // the printer.
    if (!FConfigurado) r.insert(0, ComandoConfiguracao('1'));
    return r;
}

void TEscDaruma::Configurar() {
    // Cleared first, so that an exception from LerInfo or from the send leaves the configuration
    // command in every initialisation.
    FConfigurado = false;
    device::TDevice& dev = FPosPrinter.Device();
    const bool consultavel = dev.IsSerialPort() || dev.IsTCPPort() || dev.IsDLLPort();

    int colunas = FPosPrinter.ColunasFonteNormal();
    int modelo = 0;
    if (consultavel) {
        const std::string info = LerInfo();
        // LerInfo always writes Colunas as 52, 34 or 48, so the owner's count is kept only when
        // the information text lacks it.
        colunas = InteiroOu(ValorInfo(info, "Colunas"), colunas);
        modelo = InteiroOu(ValorInfo(info, "Modelo"), 0);
    }
    FPosPrinter.SetColunasFonteNormal(colunas);

    char opcao;
    // A model that cannot be read counts as 0 and takes this branch. Model 20000 gives ratio
    // 0.8421 and option '1', while model 30000 gives 0.75 and option '0'.
    if (modelo <= kUltimoModeloCondensado) {
        FRazaoColunaFonte.Condensada = kRazaoCondensadaPadrao;
        opcao = '1';
    } else {
        FRazaoColunaFonte.Condensada = 0.75;
        opcao = '0';
    }
    // A spooler, file or parallel port gets the command with every initialisation instead.
    if (!consultavel) return;
    dev.EnviaString(ComandoConfiguracao(opcao));
    // Set only after the send returns, so a send that throws leaves it false.
    FConfigurado = true;
}

void TEscDaruma::LerStatus(TPosPrinterStatus& AStatus) {
    try {
        ByteString r = FPosPrinter.TxRx(Bytes({0x05}), 1, 500, false);
        // An empty answer is thrown into this method's own catch, so it is reported as
        // stErroLeitura like a device error.
        if (r.empty()) throw std::runtime_error("Resposta incompleta da impressora");
        if (BitLigado(r[0], 0)) AStatus.Include(stImprimindo);
        if (BitLigado(r[0], 3)) AStatus.Include(stErro);
        // Bit 4 of the ENQ byte is set when the printer is on line, so a clear bit adds stOffLine.
        if (!BitLigado(r[0], 4)) AStatus.Include(stOffLine);
        if (BitLigado(r[0], 5)) AStatus.Include(stSemPapel);
        if (BitLigado(r[0], 7)) AStatus.Include(stTampaAberta);

        // If this second read fails, the flags from the first byte stay in AStatus along with
        // stErroLeitura.
        r = FPosPrinter.TxRx(Bytes({0x1D, 0x05}), 1, 500, false);
        if (r.empty()) throw std::runtime_error("Resposta incompleta da impressora");
        if (BitLigado(r[0], 0)) AStatus.Include(stPoucoPapel);
        if (BitLigado(r[0], 1)) AStatus.Include(stSemPapel);
        if (BitLigado(r[0], 3)) AStatus.Include(stOffLine);
        // Bit 4 of the GS ENQ byte has the inverted sense: clear means the cover is open.
        if (!BitLigado(r[0], 4)) AStatus.Include(stTampaAberta);
        if (BitLigado(r[0], 6)) AStatus.Include(stErro);
        if (BitLigado(r[0], 7)) AStatus.Include(stGavetaAberta);
    } catch (const std::exception&) {
        AStatus.Include(stErroLeitura);
    }
}

std::string TEscDaruma::LerInfo() {
    // Each answer is read with 0x0D and the true flag, unlike LerStatus's one-byte reads.
    auto ler = [this](const ByteString& cmd) { return FPosPrinter.TxRx(cmd, 0x0D, 500, true); };
    auto linha = [](const char* nome, const ByteString& valor) {
        return std::string(nome) + "=" + common::AnsiParaTexto(valor) + "\r\n";
    };
    std::string info = linha("Fabricante", "Daruma");
    info += linha("Firmware", SemPrimeiro(ler(Bytes({0x1B, 0xC7}))));
    info += linha("Modelo", SemPrimeiro(ler(Bytes({0x1B, 0xC3}))));
    // One ESC 0xE5 answer supplies the cutter, column and code page values, picked by 1-based
    // character position.
    const ByteString a = ler(Bytes({0x1B, 0xE5}));
    info += linha("Guilhotina", Caractere(a, 9));
    const ByteString col = Caractere(a, 12);
    // Character 12 '1' gives 52 columns and '2' gives 34. Any other value, or an answer shorter
    // than 12, gives 48.
    info += linha("Colunas", col == "1" ? "52" : col == "2" ? "34" : "48");
    info += linha("CodPage", Caractere(a, 40));
    return info;
}

// Fixed bytes: the logo settings are not read.
ByteString TEscDaruma::ComandoLogo() { return Bytes({0x16, 0x08, 0x16, 0x09}); }

std::unique_ptr<TPosPrinterClass> CriarEscDaruma(TPosPrinter& AOwner) { return std::make_unique<TEscDaruma>(AOwner); }

}  // namespace mesaflux::posprinter
