// The workbench's settings file: exact text, reading rules, other sections kept, and
// the failures of writing.
#include "workbench/workbench_ini.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace mesaflux::workbench {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The workbench's values at a first start without file (the printer's design values).
TConfiguracoesBancada PrimeiroInicio() {
    // Fields not set here keep TConfiguracoesBancada's own defaults, which the expected text
    // shows, such as Colunas=48 and TraduzirTags=1.
    TConfiguracoesBancada v;
    v.cbxModelo = 1;
    v.cbxPorta = "";
    v.DeviceParams = "";
    v.cbCortarPapel = false;
    v.edLog = "";
    v.cbxPagCodigo = 2;
    v.seBarrasLargura = 0;
    v.seLogoFatorX = 1;
    v.seLogoFatorY = 1;
    return v;
}

// Every field differs from PrimeiroInicio, and the strings carry spaces, an accented letter and
// '=', showing they are written and read as they are.
TConfiguracoesBancada Alterado() {
    TConfiguracoesBancada v;
    v.cbxModelo = 8;
    v.cbxPorta = "RAW:Cozinha Térreo";
    v.DeviceParams = "BAUD=19200 PARITY=E";
    v.seColunas = 999;
    v.seEspLinhas = 255;
    v.seLinhasBuffer = 12;
    v.seLinhasPular = 3;
    v.cbCortarPapel = true;
    v.cbControlePorta = true;
    v.cbTraduzirTags = false;
    v.cbIgnorarTags = true;
    v.edLog = "/var/log/pos printer.log";
    v.cbxPagCodigo = 6;
    v.seBarrasLargura = 5;
    v.seBarrasAltura = 162;
    v.cbHRI = true;
    v.seQRCodeTipo = 1;
    v.seQRCodeLarguraModulo = 16;
    v.seQRCodeErrorLevel = 3;
    v.seLogoKC1 = 0;
    v.seLogoKC2 = 126;
    v.seLogoFatorX = 2;
    v.seLogoFatorY = 3;
    v.seGavetaNum = 2;
    v.seGavetaTempoON = 250;
    v.seGavetaTempoOFF = 50;
    v.cbGavetaSinalInvertido = true;
    return v;
}

TEST(WorkbenchIni, WritesEveryKeyInOrderAndReadsItBack) {
    struct Caso {
        const char* nome;
        TConfiguracoesBancada valores;
        std::string texto;
    };
    // Each expected text fixes the layout: LF line ends, keys in a fixed order per section, and
    // two empty lines between sections.
    const Caso casos[] = {
        {"first start", PrimeiroInicio(),
         "[PosPrinter]\nModelo=1\nPorta=\nDeviceParams=\nColunas=48\nEspacoEntreLinhas=0\nLinhasBuffer=0\n"
         "LinhasPular=0\nCortarPapel=0\nControlePorta=0\nTraduzirTags=1\nIgnorarTags=0\nArqLog=\n"
         "PaginaDeCodigo=2\n\n\n[Barras]\nLargura=0\nAltura=0\nHRI=0\n\n\n[QRCode]\nTipo=2\nLarguraModulo=4\n"
         "ErrorLevel=0\n\n\n[Logo]\nKC1=32\nKC2=32\nFatorX=1\nFatorY=1\n\n\n[Gaveta]\nNumero=1\nTempoOn=50\n"
         "TempoOff=200\nSinalInvertido=0\n"},
        {"every value changed", Alterado(),
         "[PosPrinter]\nModelo=8\nPorta=RAW:Cozinha Térreo\nDeviceParams=BAUD=19200 PARITY=E\nColunas=999\n"
         "EspacoEntreLinhas=255\nLinhasBuffer=12\nLinhasPular=3\nCortarPapel=1\nControlePorta=1\n"
         "TraduzirTags=0\nIgnorarTags=1\nArqLog=/var/log/pos printer.log\nPaginaDeCodigo=6\n\n\n[Barras]\n"
         "Largura=5\nAltura=162\nHRI=1\n\n\n[QRCode]\nTipo=1\nLarguraModulo=16\nErrorLevel=3\n\n\n[Logo]\nKC1=0\n"
         "KC2=126\nFatorX=2\nFatorY=3\n\n\n[Gaveta]\nNumero=2\nTempoOn=250\nTempoOff=50\nSinalInvertido=1\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TempDir dir("ini");
        // The file does not exist yet, so the first Gravar creates it.
        const TArquivoConfiguracoes arq((dir / "ServerPrintMesaflux.ini").string());
        arq.Gravar(c.valores);
        EXPECT_EQ(ReadFile(arq.Arquivo()), c.texto);
        // Read against defaults that differ everywhere: every value comes from the file.
        const TConfiguracoesBancada outros = c.valores == Alterado() ? PrimeiroInicio() : Alterado();
        EXPECT_EQ(arq.Ler(outros), c.valores);
        // A second write of the same values leaves the file alone.
        const auto quando = fs::last_write_time(arq.Arquivo()) - std::chrono::hours(1);
        fs::last_write_time(arq.Arquivo(), quando);
        arq.Gravar(c.valores);
        EXPECT_EQ(ReadFile(arq.Arquivo()), c.texto);
        EXPECT_EQ(fs::last_write_time(arq.Arquivo()), quando);
    }
}

TEST(WorkbenchIni, MissingFileKeysAndNumbersGiveTheDefaults) {
    TempDir dir("ini");
    const TArquivoConfiguracoes arq((dir / "cfg.ini").string());
    // Ler returns its argument unchanged when the file is absent.
    EXPECT_EQ(arq.Ler(Alterado()), Alterado());
    EXPECT_FALSE(fs::exists(arq.Arquivo())) << "reading creates no file";

    // Only some keys, in another letter case and order, with values of every kind.
    WriteFile(arq.Arquivo(),
              "\xEF\xBB\xBF[posprinter]\r\ncolunas = 32\r\nModelo=abc\r\nEspacoEntreLinhas=+7\r\nLinhasBuffer=3x\r\n"
              "LinhasPular=99999999999\r\nCortarPapel=2\r\nControlePorta=-1\r\nTraduzirTags=0\r\n"
              "IgnorarTags=sim\r\nPorta=  COM3  \r\n[Gaveta]\r\nSinalInvertido=1\r\nTempoOn=-5\r\n");
    // The file starts with a UTF-8 byte order mark and uses CR LF; section and key names match in
    // any letter case, and spaces around '=' and the value are trimmed.
    const TConfiguracoesBancada lidos = arq.Ler(PrimeiroInicio());
    TConfiguracoesBancada esperado = PrimeiroInicio();
    esperado.seColunas = 32;
    // "+7" reads as 7, while "abc", "3x", "sim" and the overflowing 99999999999 leave the defaults
    // of Modelo, LinhasBuffer, IgnorarTags and LinhasPular.
    esperado.seEspLinhas = 7;
    esperado.cbCortarPapel = true;   // any non-zero number is true
    esperado.cbControlePorta = true;
    esperado.cbTraduzirTags = false;
    esperado.cbxPorta = "COM3";
    esperado.cbGavetaSinalInvertido = true;
    esperado.seGavetaTempoON = -5;  // bounds are the controls' business
    // The whole struct is compared, so any other field taken from this file would fail the check.
    EXPECT_EQ(lidos, esperado);
}

TEST(WorkbenchIni, OtherSectionsAndKeysSurviveEveryWrite) {
    TempDir dir("ini");
    const TArquivoConfiguracoes arq((dir / "cfg.ini").string());
    WriteFile(arq.Arquivo(),
              "[Servidor]\nPorta=8083\nUsuario=userzelmor\nSenhaHash=$argon2id$v=19$m=19456\n\n\n"
              "[PosPrinter]\nArqLog=antigo.log\nExtra=fica\nModelo=3\n");
    // Owner-only permissions are set before the write, to check that Gravar keeps them.
    fs::permissions(arq.Arquivo(), fs::perms::owner_read | fs::perms::owner_write);

    TConfiguracoesBancada v = PrimeiroInicio();
    v.edLog = "novo.log";
    arq.Gravar(v);
    const std::string texto = ReadFile(arq.Arquivo());
    // [Servidor] comes through byte for byte; in [PosPrinter] the keys already present keep their
    // place with new values (ArqLog, Modelo), the unknown Extra stays, and the missing keys follow
    // in the writer's order.
    EXPECT_EQ(texto.substr(0, texto.find("[Barras]")),
              "[Servidor]\nPorta=8083\nUsuario=userzelmor\nSenhaHash=$argon2id$v=19$m=19456\n\n\n"
              "[PosPrinter]\nArqLog=novo.log\nExtra=fica\nModelo=1\nPorta=\nDeviceParams=\nColunas=48\n"
              "EspacoEntreLinhas=0\nLinhasBuffer=0\nLinhasPular=0\nCortarPapel=0\nControlePorta=0\nTraduzirTags=1\n"
              "IgnorarTags=0\nPaginaDeCodigo=2\n\n\n");
    // The file may hold the server's password hash: it keeps its owner-only permissions.
    EXPECT_EQ(fs::status(arq.Arquivo()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WorkbenchIni, ALineBreakInAValueCannotWriteOtherKeys) {
    TempDir dir("ini");
    const TArquivoConfiguracoes arq((dir / "cfg.ini").string());
    WriteFile(arq.Arquivo(), "[Servidor]\nUsuario=userzelmor\n");
    TConfiguracoesBancada v = PrimeiroInicio();
    // CR, LF and tab in the value would otherwise start a new section and key.
    v.cbxPorta = "fila\r\n[Servidor]\nUsuario=intruso\tx";
    arq.Gravar(v);
    const std::string texto = ReadFile(arq.Arquivo());
    // The control characters are dropped, leaving the rest on the one Porta line.
    EXPECT_NE(texto.find("\nPorta=fila[Servidor]Usuario=intrusox\n"), std::string::npos) << texto;
    // No line of the file starts a second Usuario key.
    EXPECT_EQ(texto.find("\nUsuario=intruso"), std::string::npos) << texto;
    // Reading back gives the same stripped text.
    EXPECT_EQ(arq.Ler(PrimeiroInicio()).cbxPorta, "fila[Servidor]Usuario=intrusox");
}

TEST(WorkbenchIni, AFileThatCannotBeWrittenRaisesAndStaysAsItWas) {
    TempDir dir("ini");
    // A folder that cannot hold the file (its parent is a plain file).
    WriteFile(dir / "arquivo", "x");
    const std::string semPasta = (dir / "arquivo" / "cfg.ini").string();
    try {
        // The exact message checked here is also what the job test expects in the log when the
        // write fails.
        TArquivoConfiguracoes(semPasta).Gravar(PrimeiroInicio());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + semPasta);
    }

    // A path that is a folder: it cannot be read back, and is not replaced.
    fs::create_directory(dir / "pasta.ini");
    const std::string pasta = (dir / "pasta.ini").string();
    // Gravar raises here too, and the folder must not be removed or replaced by a file.
    EXPECT_THROW(TArquivoConfiguracoes(pasta).Gravar(PrimeiroInicio()), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(pasta));
    // Reading a folder yields the defaults, as for a missing file.
    EXPECT_EQ(TArquivoConfiguracoes(pasta).Ler(Alterado()), Alterado());

    // A missing folder is created for a new file, owner-only.
    const std::string nova = (dir / "a" / "b" / "cfg.ini").string();
    // Both a and b are missing; Gravar creates them before writing.
    TArquivoConfiguracoes(nova).Gravar(Alterado());
    EXPECT_EQ(TArquivoConfiguracoes(nova).Ler(PrimeiroInicio()), Alterado());
    EXPECT_EQ(fs::status(nova).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace mesaflux::workbench
