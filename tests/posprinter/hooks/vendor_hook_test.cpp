// Vendor USB libraries: loading, the state of a hook object, Epson's translation of status
// and information queries, Elgin's reads, and the component binding a "USB" port to them.
// The libraries are stand-ins built with the tests, copied into a private library folder.
#include "posprinter/hooks/elgin_usb_printer.h"
#include "posprinter/hooks/epson_usb_printer.h"
#include "posprinter/hooks/hook_registry.h"
#include "posprinter/pos_printer.h"
#include "posprinter/hooks/vendor_hook_fixture.h"
#include "support/error_text.h"
#include "support/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mesaflux::ByteString;
using mesaflux::testing::Erro;
using mesaflux::testing::ReadFile;
using mesaflux::testing::SameBytes;
using mesaflux::testing::VendorHookTest;
using namespace mesaflux::posprinter;
using Linhas = std::vector<std::string>;

namespace {

// Gives two lower-case digits per byte, high nibble first, which is the format the libraries log;
// for example "\x1B@" gives "1b40". Iterating unsigned char keeps bytes above 0x7F from going
// negative before the shift.
std::string Hex(const ByteString& s) {
    static const char d[] = "0123456789abcdef";
    std::string r;
    for (unsigned char c : s) r += {d[c >> 4], d[c & 15]};
    return r;
}

using Hooks = VendorHookTest;

// The registry lists ELGIN before EPSON, and registering an entry already present leaves the size
// unchanged.
TEST_F(Hooks, RegistryOrderAndUsability) {
    const auto& lista = HooksRegistrados();
    ASSERT_GE(lista.size(), 2u);
    EXPECT_EQ(lista[0].Brand(), "ELGIN");
    EXPECT_EQ(lista[1].Brand(), "EPSON");
    RegistrarHook(lista[1]);  // already there: not added twice
    EXPECT_EQ(HooksRegistrados().size(), lista.size());

    // With no library installed no brand is available. Once both are installed ELGIN is returned,
    // matching its place ahead of EPSON in the list.
    EXPECT_EQ(PrimeiraMarcaDisponivel(), "");
    Instalar("InterfaceEpsonNF.dll");
    EXPECT_FALSE(TElginUSBPrinter::CanInitilize());
    EXPECT_TRUE(TEpsonUSBPrinter::CanInitilize());
    EXPECT_EQ(PrimeiraMarcaDisponivel(), "EPSON");
    Instalar("HprtPrinter.dll");
    EXPECT_EQ(PrimeiraMarcaDisponivel(), "ELGIN");
}

TEST_F(Hooks, StateErrorsAndLoadingFailures) {
    TEpsonUSBPrinter epson;
    // Open refuses before Init. Writing and reading refuse before a connection, with the brand's
    // message, and the port stays empty.
    EXPECT_EQ(Erro([&] { epson.Open("USB"); }), "TEpsonUSBPrinter não foi inicializada");
    EXPECT_FALSE(epson.Connected());
    EXPECT_EQ(epson.Port(), "");
    EXPECT_EQ(Erro([&] { epson.WriteData("x"); }), "Não conectado a impressora EPSON");
    EXPECT_EQ(Erro([&] { (void)epson.ReadData(1, 10); }), "Não conectado a impressora EPSON");

    // No library in the folder; then a library without the functions asked for.
    EXPECT_EQ(Erro([&] { epson.Init(); }), "Erro ao carregar a função: IniciaPorta na Biblioteca: InterfaceEpsonNF.dll");
    EXPECT_FALSE(epson.Initialized());
    // The Epson library copied under Elgin's file name loads but lacks Elgin's creator function,
    // so Init reports that function by name.
    Instalar("InterfaceEpsonNF.dll", "HprtPrinter.dll");
    TElginUSBPrinter elgin;
    EXPECT_EQ(Erro([&] { elgin.Init(); }), "Erro ao carregar a função: PrtPrinterCreatorW na Biblioteca: HprtPrinter.dll");
    EXPECT_FALSE(elgin.Initialized());
    // Failed loads reach no library function, so nothing is logged.
    EXPECT_TRUE(Chamadas().empty());
}

TEST_F(Hooks, EpsonOpenWriteCloseAndTheirErrors) {
    Instalar("InterfaceEpsonNF.dll");
    TEpsonUSBPrinter h;
    h.Init();
    ASSERT_TRUE(h.Initialized());
    h.Close();  // not connected: no library call
    EXPECT_TRUE(Chamadas().empty());

    // EPSONNF_INICIA 0 makes the library's open fail; the hook then stays disconnected with no
    // port recorded.
    Resultado("EPSONNF_INICIA", "0");
    EXPECT_EQ(Erro([&] { h.Open("USB"); }), "Erro ao Abrir porta USB da impressora EPSON");
    EXPECT_FALSE(h.Connected());
    EXPECT_EQ(h.Port(), "");
    Resultado("EPSONNF_INICIA", "1");
    h.Open("dll");  // any port starting like USB or DLL opens the library port "USB"
    EXPECT_TRUE(h.Connected());
    EXPECT_EQ(h.Port(), "USB");

    h.WriteData("\x1B@ticket\n");
    // With EPSONNF_TX 0 the send fails, but the call is still logged, which is why two ComandoTX
    // lines appear below.
    Resultado("EPSONNF_TX", "0");
    EXPECT_EQ(Erro([&] { h.WriteData("x"); }), "Erro ao Enviar Dados para porta USB da impressora EPSON");
    // A failed close throws and leaves the hook connected, so Shutdown below still has a port to
    // close.
    Resultado("EPSONNF_FECHA", "0");
    EXPECT_EQ(Erro([&] { h.Close(); }), "Erro ao Fechar a porta USB da impressora EPSON");
    EXPECT_TRUE(h.Connected());
    Resultado("EPSONNF_FECHA", "1");
    h.Shutdown();  // closes first
    EXPECT_FALSE(h.Connected());
    EXPECT_FALSE(h.Initialized());
    // Each attempt is logged whether it succeeded or not: the failed and the successful open, both
    // sends, the failed close and the one inside Shutdown.
    EXPECT_EQ(Chamadas(), (Linhas{"IniciaPorta(USB)", "IniciaPorta(USB)", "ComandoTX(" + Hex("\x1B@ticket\n") + ")",
                                  "ComandoTX(78)", "FechaPorta()", "FechaPorta()"}));
}

// Queries written to the hook are not sent to the port. The hook answers them from the library's
// status, drawer, model and serial functions, and ReadData returns that answer.
TEST_F(Hooks, EpsonAnswersQueriesFromTheLibraryCalls) {
    Instalar("InterfaceEpsonNF.dll");
    TEpsonUSBPrinter h;
    h.Init();
    h.Open("USB");
    Chamadas();
    // Each case sets one variable, writes its query and gives the bytes ReadData must return.
    // EPSONNF_GAVETA 2 answers 0x04 and 0 answers a zero byte, the model text has its spaces
    // trimmed, and MODELO_OK 0 gives an empty answer. A last byte of 0x5A, or a query cut to two
    // bytes, answers nothing.
    struct Caso {
        ByteString consulta;
        const char* variavel;
        const char* valor;
        ByteString resposta;
    } casos[] = {
        {"\x10\x04\x01", "EPSONNF_GAVETA", "2", "\x04"},
        {"\x10\x04\x01", "EPSONNF_GAVETA", "0", ByteString(1, '\0')},
        {"\x10\x04\x02", "EPSONNF_STATUS", "0", "\x40"},
        {"\x10\x04\x02", "EPSONNF_STATUS", "9", "\x04"},
        {"\x10\x04\x02", "EPSONNF_STATUS", "32", "\x20"},
        {"\x10\x04\x02", "EPSONNF_STATUS", "7", ByteString(1, '\0')},
        {"\x10\x04\x04", "EPSONNF_STATUS", "5", "\x04"},
        {"\x10\x04\x04", "EPSONNF_STATUS", "32", "\x40"},
        {"\x10\x04\x03", "EPSONNF_STATUS", "9", ByteString(1, '\0')},
        {"\x1D\x49\x32", "EPSONNF_STATUS", "1", "\x02"},
        {"\x1D\x49\x41", "EPSONNF_STATUS", "1", "A"},
        {"\x1D\x49\x42", "EPSONNF_STATUS", "1", "_EPSON"},
        {"\x1D\x49\x43", "EPSONNF_MODELO", "  TM-T20II ", "TM-T20II"},
        {"\x1D\x49\x43", "EPSONNF_MODELO_OK", "0", ""},
        {"\x1D\x49\x44", "EPSONNF_SERIE", "X5E0123456", "X5E0123456"},
        {"\x1D\x49\x5A", "EPSONNF_STATUS", "1", ""},
        {"\x1D\x49", "EPSONNF_STATUS", "1", ""},
    };
    for (const Caso& c : casos) {
        Resultado(c.variavel, c.valor);
        h.WriteData(c.consulta);
        EXPECT_TRUE(SameBytes(c.resposta, h.ReadData(1, 500))) << Hex(c.consulta) << " " << c.variavel << "=" << c.valor;
        // The query is answered once; a second read has nothing.
        EXPECT_EQ(h.ReadData(1, 500), "") << Hex(c.consulta);
        // Unset after each case so that only the next case's variable is in effect.
        unsetenv(c.variavel);
    }
    // None of the queries went out through ComandoTX, so their bytes never reached the port.
    for (const std::string& l : Chamadas()) EXPECT_EQ(l.rfind("ComandoTX", 0), std::string::npos) << l;
}

TEST_F(Hooks, ElginCreatesThePrinterObjectAndReadsAtMost1024Bytes) {
    Instalar("HprtPrinter.dll");
    {
        TElginUSBPrinter h;
        // A negative creator result fails Init and the code appears in the message. Clearing it
        // lets a second Init succeed.
        Resultado("HPRT_CREATOR", "-3");
        EXPECT_EQ(Erro([&] { h.Init(); }), "Erro ao criar instância do Objeto da impressora ELGIN: -3");
        EXPECT_FALSE(h.Initialized());
        unsetenv("HPRT_CREATOR");
        h.Init();
        EXPECT_TRUE(h.Initialized());

        // For Elgin a nonzero open result is a failure (5 here), whereas the Epson library fails
        // its open on 0.
        Resultado("HPRT_OPEN", "5");
        EXPECT_EQ(Erro([&] { h.Open("USB"); }), "Erro ao Abrir porta USB da impressora ELGIN");
        EXPECT_FALSE(h.Connected());
        unsetenv("HPRT_OPEN");
        // Lower-case "usb" opens the library port "USB", as the log shows.
        h.Open("usb");
        h.WriteData("\x1D\x49\x42");
        // The library offers 5000 bytes but only 1024 come back. The log shows both reads asking
        // for 1024, whatever the first argument (3 here, 1 below).
        Resultado("HPRT_READ_LEN", "5000");
        const ByteString lido = h.ReadData(3, 100);
        EXPECT_EQ(lido.size(), 1024u);
        EXPECT_EQ(lido.substr(0, 3), "abc");
        // With only 2 bytes available, the shorter answer is returned as it is.
        Resultado("HPRT_READ_LEN", "2");
        EXPECT_EQ(h.ReadData(1, 100), "ab");

        // A nonzero close result fails and the hook stays connected. The destructor at the block's
        // end closes again, giving the second PrtPortClose.
        Resultado("HPRT_CLOSE", "1");
        EXPECT_EQ(Erro([&] { h.Close(); }), "Erro ao Fechar a porta USB da impressora ELGIN");
        EXPECT_TRUE(h.Connected());
        unsetenv("HPRT_CLOSE");
    }  // destruction shuts down, closing the port
    EXPECT_EQ(Chamadas(), (Linhas{"PrtPrinterCreatorW(i7)", "PrtPrinterCreatorW(i7)", "PrtPortOpenW(USB)",
                                  "PrtPortOpenW(USB)", "PrtDirectIO(write 1d4942)", "PrtDirectIO(read 1024)",
                                  "PrtDirectIO(read 1024)", "PrtPortClose()", "PrtPortClose()"}));
}

// Which library the component binds for each port and set of installed libraries.
TEST_F(Hooks, ComponentChoosesTheLibraryByBrand) {
    // An empty abertura marks a case that must fail, with marca holding the error text. Otherwise
    // marca is the bound hook's PrinterName and abertura the last call logged. The cases show an
    // unsupported brand failing by name, a named brand with no library failing on its load, spaces
    // and letter case in the port being ignored, "DLL" acting like "USB", and a bare port taking
    // ELGIN when both libraries are present.
    struct Caso {
        std::vector<std::string> bibliotecas;
        std::string porta;
        std::string marca;  // PrinterName of the bound hook, or the error
        std::string abertura;
    } casos[] = {
        {{}, "USB", "Nenhuma biblioteca de modo USB encontrada", ""},
        {{}, "USB:ZEBRA", "Marca ZEBRA, não tem suporte em modo USB", ""},
        {{}, "USB:EPSON", "Erro ao carregar a função: IniciaPorta na Biblioteca: InterfaceEpsonNF.dll", ""},
        {{"HprtPrinter.dll", "InterfaceEpsonNF.dll"}, "USB", "ELGIN", "PrtPortOpenW(USB)"},
        {{"HprtPrinter.dll", "InterfaceEpsonNF.dll"}, "USB:EPSON", "EPSON", "IniciaPorta(USB)"},
        {{"HprtPrinter.dll", "InterfaceEpsonNF.dll"}, "usb: epson ", "EPSON", "IniciaPorta(USB)"},
        {{"HprtPrinter.dll", "InterfaceEpsonNF.dll"}, "DLL", "ELGIN", "PrtPortOpenW(USB)"},
        {{"InterfaceEpsonNF.dll"}, "USB", "EPSON", "IniciaPorta(USB)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta);
        // Empties the folder, calls.log included, so no library from an earlier case is found.
        for (const auto& f : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(f);
        for (const std::string& b : c.bibliotecas) Instalar(b);
        TPosPrinter pp;
        pp.SetPorta(c.porta);
        const std::string erro = Erro([&] { pp.Ativar(); });
        if (c.abertura.empty()) {
            EXPECT_EQ(erro, c.marca);
            EXPECT_FALSE(pp.Ativo());
            EXPECT_EQ(pp.Hook(), nullptr);
            continue;
        }
        ASSERT_EQ(erro, "");
        ASSERT_NE(pp.Hook(), nullptr);
        EXPECT_EQ(pp.Hook()->PrinterName(), c.marca);
        // Whichever brand is bound, the component ends up with the Epson command set.
        EXPECT_EQ(pp.Modelo(), ppEscPosEpson);
        // Activation opens the port, so its opening call is the last one logged.
        EXPECT_EQ(Chamadas().back(), c.abertura);
    }
}

TEST_F(Hooks, ComponentKeepsTheHookOfTheSameBrandAndDropsItForOtherPorts) {
    Instalar("HprtPrinter.dll");
    Instalar("InterfaceEpsonNF.dll");
    TPosPrinter pp;
    pp.SetPorta("USB:EPSON");
    pp.Ativar();
    // Reactivating with the same brand keeps the very same hook object, compared by address.
    const TPosPrinterHook* primeiro = pp.Hook();
    pp.Desativar();
    pp.Ativar();
    EXPECT_EQ(pp.Hook(), primeiro);
    pp.Desativar();

    // Another brand replaces the hook, and a FILE port afterwards leaves the component with none.
    pp.SetPorta("USB:ELGIN");
    pp.Ativar();
    ASSERT_NE(pp.Hook(), nullptr);
    EXPECT_EQ(pp.Hook()->PrinterName(), "ELGIN");
    pp.Desativar();

    pp.SetPorta("FILE:" + (dir / "t.bin").string());
    pp.Ativar();
    EXPECT_EQ(pp.Hook(), nullptr);
    // Epson opens and closes once per activation. The Elgin creator is called once, then its port
    // opens and closes, and the FILE port adds no call.
    EXPECT_EQ(Chamadas(), (Linhas{"IniciaPorta(USB)", "FechaPorta()", "IniciaPorta(USB)", "FechaPorta()",
                                  "PrtPrinterCreatorW(i7)", "PrtPortOpenW(USB)", "PrtPortClose()"}));
}

TEST_F(Hooks, EpsonPortPrintsAndReadsStatusAndInformation) {
    Instalar("InterfaceEpsonNF.dll");
    const std::string ticket = "<ce><n>MESA 5</n></ce>\n<qrcode>http://x</qrcode></corte_total>";

    // The same ticket to a file, as the Epson set builds it.
    TPosPrinter arquivo;
    // The file copy made with the Epson set is the reference for the bytes the USB hook sends.
    arquivo.SetModelo(ppEscPosEpson);
    arquivo.SetPorta("FILE:" + (dir / "t.bin").string());
    arquivo.Ativar();
    arquivo.Imprimir(ticket);
    arquivo.Desativar();

    TPosPrinter pp;
    pp.SetPorta("USB:EPSON");
    pp.Ativar();
    pp.Imprimir(ticket);
    ByteString enviado;
    for (const std::string& l : Chamadas()) {
        if (l.rfind("ComandoTX(", 0) != 0) continue;
        // This parses the log the same way as the command test: the bound i + 1 < size - 1 equals
        // i + 2 < size, so the closing parenthesis is never read.
        for (std::size_t i = 10; i + 1 < l.size() - 1; i += 2)
            enviado += static_cast<char>(std::stoi(l.substr(i, 2), nullptr, 16));
    }
    EXPECT_TRUE(SameBytes(ReadFile(dir / "t.bin"), enviado));

    // Each case sets the library's status and drawer results and compares the text form of the
    // status read back.
    struct Caso {
        const char* status;
        const char* gaveta;
        TPosPrinterStatus esperado;
    } casos[] = {
        {"1", "2", {}},
        {"1", "0", {stGavetaAberta}},
        {"9", "2", {stTampaAberta}},
        {"32", "2", {stSemPapel}},
        {"0", "2", {stErro}},
        {"5", "2", {}},  // the paper sensor answer never sets both bits the reader needs
    };
    for (const Caso& c : casos) {
        Resultado("EPSONNF_STATUS", c.status);
        Resultado("EPSONNF_GAVETA", c.gaveta);
        EXPECT_EQ(StatusParaTexto(pp.LerStatusImpressora()), StatusParaTexto(c.esperado)) << c.status << "/" << c.gaveta;
    }
    // The whole text is compared, so the line order and the empty Firmware line are part of the
    // expectation.
    EXPECT_EQ(pp.LerInfoImpressora(), "Fabricante=EPSON\r\nFirmware=\r\nModelo=M-T20\r\nSerial=5E0123456\r\nGuilhotina=1\r\n");
    pp.Desativar();
    // Deactivating closes the library port.
    EXPECT_EQ(Chamadas().back(), "FechaPorta()");
}

TEST_F(Hooks, ElginPortPrintsAndReadsThroughDirectIO) {
    Instalar("HprtPrinter.dll");
    TPosPrinter arquivo;
    // The FILE copy with the Epson set gives the reference bytes for the DirectIO writes.
    arquivo.SetModelo(ppEscPosEpson);
    arquivo.SetPorta("FILE:" + (dir / "t.bin").string());
    arquivo.Ativar();
    arquivo.Imprimir("<n>MESA 5</n>");
    arquivo.Desativar();

    TPosPrinter pp;
    pp.SetPorta("USB:ELGIN");
    pp.Ativar();
    pp.Imprimir("<n>MESA 5</n>");
    ByteString enviado;
    for (const std::string& l : Chamadas()) {
        if (l.rfind("PrtDirectIO(write ", 0) != 0) continue;
        // "PrtDirectIO(write " is 18 characters, so hex pairs start at 18 and stop before the
        // closing parenthesis.
        for (std::size_t i = 18; i + 2 < l.size(); i += 2)
            enviado += static_cast<char>(std::stoi(l.substr(i, 2), nullptr, 16));
    }
    EXPECT_TRUE(SameBytes(ReadFile(dir / "t.bin"), enviado));

    // The Epson reader takes the library's bytes as the printer's answers: "a" (0x61) has
    // bits 0, 5 and 6 set.
    Resultado("HPRT_READ_LEN", "1");
    EXPECT_EQ(StatusParaTexto(pp.LerStatusImpressora()),
              StatusParaTexto({stErro, stGavetaAberta, stImprimindo, stSemPapel}));
    pp.Desativar();
}

}  // namespace
