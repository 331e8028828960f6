// Text helpers of the port grammar and the parameter string: letter case, prefixes,
// trimming, key lookup, and the Linux names behind "COMn" and "LPTn".
// Pure functions; safe from any thread (EhImpressoraInstalada asks the spooler).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mesaflux::device {

// ASCII letters upper-cased; other bytes (UTF-8 included) unchanged.
std::string Maiusculas(std::string_view s);
bool ComecaCom(std::string_view s, std::string_view prefixo);
bool TerminaCom(std::string_view s, std::string_view sufixo);
// Without the leading and trailing blanks and control characters.
std::string Aparar(std::string_view s);

// Value of KEY in a parameter string: after the first occurrence of the key, at most 200
// characters, trimmed, less a leading "=", up to the first blank. "" when absent.
std::string ValorChave(const std::string& s, const std::string& chave);
// Decimal integer (optional sign) or `padrao` when the text is not one.
int InteiroOu(const std::string& s, int padrao);

// "/dev/tty*", "/dev/pts/*", "/dev/serial/*", "/dev/rfcomm*".
bool EhCaminhoSerial(const std::string& porta);
// "/dev/lp*", "/dev/usb/lp*".
bool EhCaminhoParalelo(const std::string& porta);
// "COMn" (also "\\.\COMn") is /dev/ttyS(n-1); any other name stays as it is.
std::string NomeDispositivoSerial(const std::string& porta);
// "LPTn" (also "LPTn:") is /dev/lp(n-1); any other name stays as it is.
std::string NomeDispositivoParalelo(const std::string& porta);

// Index of `nome` among the installed printers, letter case ignored; failing that, of a
// "\\server\printer" connection whose printer part is `nome`. -1 when none.
int IndiceImpressora(const std::vector<std::string>& nomes, const std::string& nome);
// Whether the spooler has a printer of this name (letter case ignored); false when the
// spooler cannot be asked.
bool EhImpressoraInstalada(const std::string& nome);

}  // namespace mesaflux::device
