/*
 * Text helpers for port and printer names: ASCII-only letter case, prefix and suffix tests,
 * trimming, key lookup in a parameter string and strict integer parsing. NumeroPorta reads the
 * number after "COM" or "LPT", and the two NomeDispositivo functions turn that number into a Linux
 * device path. Printer lookups compare names without letter case, first as whole names and then by
 * the part after a "\\server\" connection prefix. Only EhImpressoraInstalada asks the system
 * anything, by listing the spooler's printers.
 */
#include "device/port_names.h"

#include "platform/spooler.h"

#include <algorithm>
#include <charconv>

namespace mesaflux::device {

namespace {

// Only the ASCII letters a to z change, so the bytes of UTF-8 sequences pass through untouched.
char Maiuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Maiuscula(x) == Maiuscula(y); });
}

// Every byte up to the space, control characters included, counts as blank; the unsigned cast
// keeps bytes 0x80 and above from counting as blank.
bool EhBranco(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Number n >= 1 after `prefixo` (letter case ignored), optionally followed by ":"; 0 when
// the name is not of that form.
int NumeroPorta(const std::string& porta, std::string_view prefixo) {
    // Only the name is upper-cased, not the prefix, so callers pass the prefix in capitals;
    // "com3:" with "COM" gives 3.
    std::string up = Maiusculas(porta);
    if (!ComecaCom(up, prefixo)) return 0;
    std::string_view resto(up);
    resto.remove_prefix(prefixo.size());
    if (!resto.empty() && resto.back() == ':') resto.remove_suffix(1);
    // At most four digits are taken, so the result lies in 0..9999; "COM", "COM1A" and "COM0" all
    // give 0, and callers require n >= 1.
    if (resto.empty() || resto.size() > 4 || !std::all_of(resto.begin(), resto.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    int n = 0;
    std::from_chars(resto.data(), resto.data() + resto.size(), n);
    return n;
}

}  // namespace

std::string Maiusculas(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Maiuscula(c);
    return out;
}

bool ComecaCom(std::string_view s, std::string_view prefixo) { return s.substr(0, prefixo.size()) == prefixo; }

bool TerminaCom(std::string_view s, std::string_view sufixo) {
    return s.size() >= sufixo.size() && s.substr(s.size() - sufixo.size()) == sufixo;
}

std::string Aparar(std::string_view s) {
    std::size_t i = 0, j = s.size();
    while (i < j && EhBranco(s[i])) ++i;
    while (j > i && EhBranco(s[j - 1])) --j;
    return std::string(s.substr(i, j - i));
}

std::string ValorChave(const std::string& s, const std::string& chave) {
    const auto pos = s.find(chave);
    if (pos == std::string::npos) return {};
    // Example: "BAUD=9600 DATA=8" with key "BAUD" leaves "=9600 DATA=8", then "9600 DATA=8" once
    // the "=" is dropped, then "9600".
    std::string resto = Aparar(s.substr(pos + chave.size(), 200));
    if (!resto.empty() && resto[0] == '=') resto = Aparar(resto.substr(1));
    return Aparar(resto.substr(0, resto.find(' ')));
}

int InteiroOu(const std::string& s, int padrao) {
    if (s.empty()) return padrao;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    int v = 0;
    auto [fim, ec] = std::from_chars(b, e, v);
    // Rejects trailing text such as "12x", values that overflow int, and a lone "+".
    if (ec != std::errc() || fim != e || b == e) return padrao;
    return v;
}

bool EhCaminhoSerial(const std::string& porta) {
    return ComecaCom(porta, "/dev/tty") || ComecaCom(porta, "/dev/pts/") || ComecaCom(porta, "/dev/serial/") ||
           ComecaCom(porta, "/dev/rfcomm");
}

bool EhCaminhoParalelo(const std::string& porta) {
    return ComecaCom(porta, "/dev/lp") || ComecaCom(porta, "/dev/usb/lp");
}

std::string NomeDispositivoSerial(const std::string& porta) {
    // Drops the four-character "\\.\" device prefix before looking for COMn, so "\\.\COM2" becomes
    // /dev/ttyS1.
    std::string nome = ComecaCom(porta, "\\\\.\\") ? porta.substr(4) : porta;
    if (int n = NumeroPorta(nome, "COM"); n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    return nome;
}

std::string NomeDispositivoParalelo(const std::string& porta) {
    if (int n = NumeroPorta(porta, "LPT"); n >= 1) return "/dev/lp" + std::to_string(n - 1);
    return porta;
}

int IndiceImpressora(const std::vector<std::string>& nomes, const std::string& nome) {
    for (std::size_t i = 0; i < nomes.size(); ++i)
        if (IguaisSemCaixa(nomes[i], nome)) return static_cast<int>(i);
    // A connection "\\server\printer" answers to its printer part alone.
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        if (!ComecaCom(nomes[i], "\\\\")) continue;
        std::string_view resto(nomes[i]);
        resto.remove_prefix(2);
        // "\\srv\EPSON" leaves "EPSON"; a name without a second backslash is compared as "srv".
        if (auto barra = resto.find('\\'); barra != std::string_view::npos) resto.remove_prefix(barra + 1);
        if (IguaisSemCaixa(resto, nome)) return static_cast<int>(i);
    }
    return -1;
}

bool EhImpressoraInstalada(const std::string& nome) {
    try {
        const auto lista = platform::ListPrinters();
        return std::any_of(lista.Names.begin(), lista.Names.end(), [&](const std::string& n) { return IguaisSemCaixa(n, nome); });
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace mesaflux::device
