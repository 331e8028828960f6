// Port grammar, settings, parameter string and device log of TDevice, without any port.
#include "device/device.h"
#include "device/port_names.h"

#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace mesaflux::device {
namespace {

using testing::HasInOrder;
using testing::LogTexts;
using testing::TempDir;

// Runs f and returns the what() text of any std::exception it throws, or "(no error)" when nothing
// is thrown; exceptions of other types pass through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Each port string must map to the kind shown. "*" and any "RAW:" name, even an empty one, give a
// raw printer, and ".TXT" matches in any case. A bare word, "TCP" without a colon, or "* " with
// its trailing space gives dtNenhum; names with a path separator that match nothing earlier give
// dtFile.
TEST(DeduzirTipoPorta, FollowsTheGrammarInOrder) {
    struct Case {
        std::string porta;
        TDeviceType tipo;
    };
    const Case cases[] = {
        {"*", dtRawPrinter},
        {"tcp:10.0.0.5:9100", dtTCP},
        {"Raw:Cozinha", dtRawPrinter},
        {"raw:", dtRawPrinter},
        {"saida.TxT", dtFile},
        {"TCP:host.txt", dtTCP},  // TCP: is tested before .TXT
        {"file:/tmp/x.bin", dtFile},
        {"LPT2", dtParallel},
        {"lpt1", dtParallel},
        {"COM3", dtSerial},
        {"\\\\.\\COM12", dtSerial},
        {"/dev/ttyUSB0", dtSerial},
        {"/dev/ttyS0", dtSerial},
        {"/dev/pts/7", dtSerial},
        {"/dev/serial/by-id/usb-Printer-if00", dtSerial},
        {"/dev/rfcomm0", dtSerial},
        {"/dev/lp0", dtParallel},
        {"/dev/usb/lp1", dtParallel},
        {"USB", dtHook},
        {"dll", dtHook},
        {"B|D", dtHook},  // any piece of "USB|DLL" qualifies
        {"USBX", dtHook},
        {"/tmp/ticket.bin", dtFile},
        {"relatorio\\saida", dtFile},
        {"\\\\servidor\\impressora", dtFile},  // not installed, so a share path
        {"", dtNenhum},
        {"impressora-que-nao-existe", dtNenhum},
        {"TCP", dtNenhum},
        {"* ", dtNenhum},
        {"$(reboot);`id`|%s%n", dtNenhum},
        {"$(rm -rf /)", dtFile},  // just a file name: a port never reaches a shell
    };
    TDevice dev;
    for (const auto& c : cases) {
        EXPECT_EQ(dev.DeduzirTipoPorta(c.porta), c.tipo) << "port \"" << c.porta << "\"";
    }
    // A very long name and a name with a zero byte and control characters, its length given
    // explicitly so the zero is kept, both give dtNenhum.
    EXPECT_EQ(dev.DeduzirTipoPorta(std::string(100000, 'x')), dtNenhum);
    EXPECT_EQ(dev.DeduzirTipoPorta(std::string("A\0\x1b\n", 4)), dtNenhum);
}

// LPT and COM names are stored upper-cased while file paths keep their case; an empty port deduces
// dtNenhum, and activation then fails.
TEST(SetPorta, StoresParallelAndSerialUpperCasedAndDeducesTheKind) {
    TDevice dev;
    dev.SetPorta("lpt2");
    EXPECT_EQ(dev.Porta(), "LPT2");
    EXPECT_EQ(dev.DeviceType(), dtParallel);
    dev.SetPorta("com3");
    EXPECT_EQ(dev.Porta(), "COM3");
    EXPECT_EQ(dev.DeviceType(), dtSerial);
    dev.SetPorta("/tmp/Saida.TXT");
    EXPECT_EQ(dev.Porta(), "/tmp/Saida.TXT");
    EXPECT_EQ(dev.DeviceType(), dtFile);
    EXPECT_TRUE(dev.IsTXTFilePort());
    dev.SetPorta("");
    EXPECT_EQ(dev.DeviceType(), dtNenhum);
    EXPECT_EQ(ErrorOf([&] { dev.Ativar(); }), "Porta não definida");
    EXPECT_FALSE(dev.Ativo());
}

// While the device is active, setting the same port again is accepted, but a different port throws
// and leaves the old one in place.
TEST(SetPorta, IsRefusedWhileActiveUnlessUnchanged) {
    TempDir dir;
    TDevice dev;
    const std::string porta = (dir / "a.txt").string();
    dev.SetPorta(porta);
    dev.Ativar();
    EXPECT_NO_THROW(dev.SetPorta(porta));
    EXPECT_EQ(ErrorOf([&] { dev.SetPorta((dir / "b.txt").string()); }),
              "Não é possível mudar a Porta com o Dispositivo Ativo");
    // The refused change left the stored port unchanged.
    EXPECT_EQ(dev.Porta(), porta);
    dev.Desativar();
    EXPECT_NO_THROW(dev.SetPorta((dir / "b.txt").string()));
}

TEST(SetDeviceType, AcceptsOnlyKindsThatFitThePort) {
    struct Case {
        std::string porta;
        TDeviceType pedido;
        bool aceito;
    };
    // Each row is a port, the kind forced onto it, and whether that kind is accepted; for example,
    // COM1 may become parallel but not a file, and an empty port may become serial but not a hook.
    const Case cases[] = {
        {"COM1", dtParallel, true},      {"COM1", dtNenhum, true},       {"COM1", dtFile, false},
        {"x.txt", dtSerial, false},      {"LPT1", dtSerial, true},       {"LPT1", dtFile, true},
        {"TCP:h:1", dtFile, true},       {"TCP:h:1", dtRawPrinter, false}, {"USB", dtTCP, false},
        {"", dtSerial, true},            {"", dtHook, false},            {"RAW:x", dtSerial, true},
    };
    for (const auto& c : cases) {
        // A fresh device for each row keeps a type forced in one row from carrying over to the
        // next.
        TDevice dev;
        dev.SetPorta(c.porta);
        const std::string erro = ErrorOf([&] { dev.SetDeviceType(c.pedido); });
        if (c.aceito) {
            EXPECT_EQ(erro, "(no error)") << c.porta << " -> " << NomeDeviceType(c.pedido);
            EXPECT_EQ(dev.DeviceType(), c.pedido);
        } else {
            EXPECT_EQ(erro, "Tipo de dispositivo informado não condiz com o valor da Porta")
                << c.porta << " -> " << NomeDeviceType(c.pedido);
        }
    }
}

// ParamsString lists only the settings that differ from the defaults, while DeviceToString(false)
// lists all of them; SetHardFlow(true) shows both as HANDSHAKE=RTS/CTS and as a HARDFLOW flag, and
// the half stop bit is written "1,5".
TEST(ParamsString, ReadsOnlyTheSettingsOffTheirDefaults) {
    TDevice dev;
    EXPECT_EQ(dev.ParamsString(), "");
    EXPECT_EQ(dev.DeviceToString(false),
              "BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0");
    dev.SetBaud(19200);
    dev.SetParity(pEven);
    dev.SetStop(s1eMeio);
    dev.SetHardFlow(true);
    dev.SetSendBytesCount(64);
    EXPECT_EQ(dev.ParamsString(), "BAUD=19200 PARITY=E STOP=1,5 HANDSHAKE=RTS/CTS HARDFLOW SENDBYTESCOUNT=64");
    EXPECT_EQ(dev.DeviceToString(false),
              "BAUD=19200 DATA=8 PARITY=E STOP=1,5 HANDSHAKE=RTS/CTS HARDFLOW MAXBANDWIDTH=0 SENDBYTESCOUNT=64 "
              "SENDBYTESINTERVAL=0");
}

TEST(ParamsString, ParsesLooselyAndRoundTrips) {
    struct Case {
        std::string entrada;
        std::string lido;  // ParamsString afterwards
    };
    // Loose parsing: keys in any case, spaces around '=', or no '=' at all; PARITY keeps its first
    // letter, and a value that is unknown, non-numeric, too large, or "1.5" with a dot is ignored.
    // A value equal to the default reads back as nothing.
    const Case cases[] = {
        {"", ""},
        {"BAUD=9600", ""},
        {"baud = 115200 data=7", "BAUD=115200 DATA=7"},
        {"BAUD115200", "BAUD=115200"},
        {"PARITY=EVEN", "PARITY=E"},
        {"PARITY=X", ""},
        {"PARITY=m STOP=2", "PARITY=M STOP=2"},
        {"STOP=1,5", "STOP=1,5"},
        {"STOP=1.5", ""},
        {"HARDFLOW SOFTFLOW", "HANDSHAKE=XON/XOFF SOFTFLOW"},
        {"HANDSHAKE=RTS/CTS", "HANDSHAKE=RTS/CTS HARDFLOW"},
        {"HANDSHAKE=DTR/DSR", "HANDSHAKE=DTR/DSR"},
        {"HANDSHAKE=NADA", ""},
        {"MAXBANDWIDTH=2000 SENDBYTESCOUNT=3 SENDBYTESINTERVAL=50",
         "MAXBANDWIDTH=2000 SENDBYTESCOUNT=3 SENDBYTESINTERVAL=50"},
        {"BAUD=abc DATA=", ""},
        {"BAUD=99999999999999999999", ""},
        {"\t garbage ;;; == BAUD==", ""},
    };
    for (const auto& c : cases) {
        TDevice dev;
        dev.SetParamsString(c.entrada);
        EXPECT_EQ(dev.ParamsString(), c.lido) << "input \"" << c.entrada << "\"";
        TDevice copia;
        // Feeding the full settings string into a fresh device must give back the same non-default
        // settings.
        copia.SetParamsString(dev.DeviceToString(false));
        EXPECT_EQ(copia.ParamsString(), c.lido) << "round trip of \"" << c.entrada << "\"";
    }
    TDevice dev;
    // Given both flags, soft flow wins: the handshake is XON/XOFF and HardFlow reads false.
    dev.SetParamsString("HARDFLOW SOFTFLOW");
    EXPECT_EQ(dev.HandShake(), hsXON_XOFF);
    EXPECT_TRUE(dev.SoftFlow());
    EXPECT_FALSE(dev.HardFlow());
}

// An empty string restores 9600, 8 bits, no parity, 1 stop bit and no handshake, but keeps the
// bandwidth, piece count and interval set earlier.
TEST(ParamsString, SettingRestoresDefaultsButKeepsTransferSettings) {
    TDevice dev;
    dev.SetParamsString("BAUD=4800 DATA=7 PARITY=O STOP=2 HANDSHAKE=XON/XOFF MAXBANDWIDTH=10 SENDBYTESCOUNT=5 "
                        "SENDBYTESINTERVAL=7");
    dev.SetParamsString("");
    EXPECT_EQ(dev.Baud(), 9600);
    EXPECT_EQ(dev.Data(), 8);
    EXPECT_EQ(dev.Parity(), pNone);
    EXPECT_EQ(dev.Stop(), s1);
    EXPECT_EQ(dev.HandShake(), hsNenhum);
    EXPECT_EQ(dev.MaxBandwidth(), 10);
    EXPECT_EQ(dev.SendBytesCount(), 5);
    EXPECT_EQ(dev.SendBytesInterval(), 7);
}

// DATA=9 throws the SetData range error; BAUD and PARITY, which come before it, stay applied,
// while STOP=2 and SENDBYTESCOUNT=1, which come after it, are never applied.
TEST(ParamsString, AnOutOfRangeValueStopsTheRestButKeepsWhatWasSet) {
    TDevice dev;
    dev.SetSendBytesCount(9);
    EXPECT_EQ(ErrorOf([&] { dev.SetParamsString("BAUD=1200 PARITY=E DATA=9 STOP=2 SENDBYTESCOUNT=1"); }),
              "Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8");
    EXPECT_EQ(dev.Baud(), 1200);
    EXPECT_EQ(dev.Parity(), pEven);
    EXPECT_EQ(dev.Stop(), s1);
    EXPECT_EQ(dev.SendBytesCount(), 9);
}

// The baud range 50 to 4000000 includes both ends; a rejected value leaves the last accepted one,
// 250000.
TEST(Settings, BaudAndDataLimits) {
    const std::string erroBaud =
        "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600";
    const std::string erroData = "Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8";
    TDevice dev;
    for (int v : {50, 4000000, 250000}) {
        EXPECT_NO_THROW(dev.SetBaud(v));
        EXPECT_EQ(dev.Baud(), v);
    }
    for (int v : {49, 4000001, 0, -9600}) {
        EXPECT_EQ(ErrorOf([&] { dev.SetBaud(v); }), erroBaud) << v;
        EXPECT_EQ(dev.Baud(), 250000);
    }
    for (int v : {5, 8}) EXPECT_NO_THROW(dev.SetData(v));
    // Data bits accept 5 to 8 inclusive.
    for (int v : {4, 9}) EXPECT_EQ(ErrorOf([&] { dev.SetData(v); }), erroData) << v;
}

// SetSoftFlow(false) changes the handshake only when it is XON/XOFF; SetHardFlow(false) turns
// RTS/CTS into none but leaves DTR/DSR, which counts as neither hard nor soft flow.
TEST(Settings, FlowFlagsFollowTheHandshake) {
    TDevice dev;
    dev.SetHandShake(hsRTS_CTS);
    EXPECT_TRUE(dev.HardFlow());
    dev.SetSoftFlow(false);  // was not XON/XOFF: unchanged
    EXPECT_EQ(dev.HandShake(), hsRTS_CTS);
    dev.SetHardFlow(false);
    EXPECT_EQ(dev.HandShake(), hsNenhum);
    dev.SetHandShake(hsDTR_DSR);
    dev.SetHardFlow(false);
    EXPECT_EQ(dev.HandShake(), hsDTR_DSR);
    EXPECT_FALSE(dev.HardFlow());
    EXPECT_FALSE(dev.SoftFlow());
}

TEST(Settings, TimeOutsDependOnTheKindOfPort) {
    struct Case {
        std::string porta;
        int timeOut;  // SetTimeOut(0) gives
        int ms500;    // TimeOut after SetTimeOutMilissegundos(500)
        int ms2500;
        int leituraMs;  // TimeOutMilissegundos after 2500
    };
    // Serial: a zero time-out becomes 1, and 500 ms and 2500 ms give whole seconds (1 and 2). TCP:
    // zero stays 0, and 500 ms gives 0. A file port keeps 500 and 2500 as given. The milliseconds
    // read back as 2500 in all three cases.
    const Case cases[] = {
        {"COM1", 1, 1, 2, 2500},
        {"TCP:127.0.0.1:9100", 0, 0, 2, 2500},
        {"x.txt", 1, 500, 2500, 2500},
    };
    for (const auto& c : cases) {
        TDevice dev;
        dev.SetPorta(c.porta);
        dev.SetTimeOut(0);
        EXPECT_EQ(dev.TimeOut(), c.timeOut) << c.porta;
        dev.SetTimeOutMilissegundos(500);
        EXPECT_EQ(dev.TimeOut(), c.ms500) << c.porta;
        dev.SetTimeOutMilissegundos(2500);
        EXPECT_EQ(dev.TimeOut(), c.ms2500) << c.porta;
        EXPECT_EQ(dev.TimeOutMilissegundos(), c.leituraMs) << c.porta;
    }
}

// The document name is trimmed of spaces and tabs, and a blank name falls back to "TDevice".
TEST(Settings, DocumentNameIsTrimmedAndDefaultsToTheClassName) {
    TDevice dev;
    EXPECT_EQ(dev.NomeDocumento(), "TDevice");
    dev.SetNomeDocumento("  Pedido 12 \t");
    EXPECT_EQ(dev.NomeDocumento(), "Pedido 12");
    dev.SetNomeDocumento("   ");
    EXPECT_EQ(dev.NomeDocumento(), "TDevice");
}

TEST(DeviceLog, WritesTimeStampedLinesOfEveryStep) {
    TempDir dir;
    const auto log = dir / "device.log";
    {
        TDevice dev;
        dev.SetArqLOG(log.string());
        dev.SetPorta("com2");
        dev.SetBaud(19200);
        dev.SetBaud(19200);  // unchanged: no line
        dev.SetParity(pMark);
        dev.SetStop(s2);
        dev.SetHardFlow(true);
        dev.SetTimeOut(5);
        dev.SetNomeDocumento(" Doc ");
        dev.SetMaxBandwidth(100);
        EXPECT_ANY_THROW(dev.SetData(4));
        dev.SetPorta("");
        EXPECT_ANY_THROW(dev.Ativar());
    }
    const auto raw = testing::ReadFile(log);
    ASSERT_FALSE(raw.empty());
    // Every log line, the last included, ends with CR LF; the file begins with "-- ".
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
    EXPECT_EQ(raw.substr(0, 3), "-- ");
    const auto lines = LogTexts(log);
    // SetPorta logs its argument as given, while DeduzirTipoPorta logs it upper-cased;
    // SetHardFlow(True) also logs the handshake it sets; an exception's text is logged with its
    // line break.
    EXPECT_TRUE(HasInOrder(lines, {"SetPorta(com2)", "DeduzirTipoPorta(COM2)", "  dtSerial", "SetBaud(19200)",
                                   "SetParity(pMark)", "SetStop(s2)", "SetHardFlow(True)", "SetHandShake(hsRTS_CTS)",
                                   "SetTimeOut(5)", "SetNomeDocumento( Doc )", "SetMaxBandwidth(100)", "SetData(4)",
                                   "Exception: Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos "
                                   "Seriais utilizam: 7 ou 8",
                                   "SetPorta()",
                                   "DeduzirTipoPorta()", "  dtNenhum", "Ativar - Porta:",
                                   "Exception: Porta não definida", "Destroy"}))
        << testing::ReadFile(log);
    // The repeated SetBaud with the same value wrote no second line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetBaud(19200)"), 1);
}

// A log in a missing folder is skipped without error, and the folder is not created.
TEST(DeviceLog, MissingFolderIsIgnored) {
    TDevice dev;
    dev.SetArqLOG("/nonexistent-folder-for-log/device.log");
    EXPECT_NO_THROW(dev.SetBaud(1200));
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder-for-log"));
}

}  // namespace
}  // namespace mesaflux::device

namespace mesaflux::device {
namespace {

// COMn maps to /dev/ttyS(n-1) and LPTn to /dev/lp(n-1), with the "\\.\" prefix or a trailing colon
// accepted; names without a valid number and existing paths come back unchanged.
TEST(PortNames, LinuxDevicesBehindWindowsNames) {
    EXPECT_EQ(NomeDispositivoSerial("COM1"), "/dev/ttyS0");
    EXPECT_EQ(NomeDispositivoSerial("COM10"), "/dev/ttyS9");
    EXPECT_EQ(NomeDispositivoSerial("\\\\.\\COM12"), "/dev/ttyS11");
    EXPECT_EQ(NomeDispositivoSerial("COM0"), "COM0");
    EXPECT_EQ(NomeDispositivoSerial("COMX"), "COMX");
    EXPECT_EQ(NomeDispositivoSerial("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(NomeDispositivoParalelo("LPT1"), "/dev/lp0");
    EXPECT_EQ(NomeDispositivoParalelo("LPT2:"), "/dev/lp1");
    EXPECT_EQ(NomeDispositivoParalelo("LPTX"), "LPTX");
    EXPECT_EQ(NomeDispositivoParalelo("/dev/usb/lp0"), "/dev/usb/lp0");
}

// Lookup ignores case and matches either a whole installed name or the share part after the server
// in "\\server\share"; the server part alone does not match, an empty name gives -1, and
// "\\semBarra" matches without its leading backslashes.
TEST(PortNames, PrinterLookupIgnoresCaseAndMatchesTheShareName) {
    const std::vector<std::string> nomes{"Caixa", "\\\\servidor\\Cozinha", "\\\\semBarra", "bar"};
    EXPECT_EQ(IndiceImpressora(nomes, "caixa"), 0);
    EXPECT_EQ(IndiceImpressora(nomes, "COZINHA"), 1);
    EXPECT_EQ(IndiceImpressora(nomes, "\\\\SERVIDOR\\cozinha"), 1);
    EXPECT_EQ(IndiceImpressora(nomes, "sembarra"), 2);
    EXPECT_EQ(IndiceImpressora(nomes, "servidor"), -1);
    EXPECT_EQ(IndiceImpressora(nomes, ""), -1);
}

// ValorChave takes the text after the key, with or without '=' and spaces, or "" when the key is
// absent or the value is empty; InteiroOu parses a signed integer and falls back to its default on
// an empty string or trailing characters.
TEST(PortNames, KeyValuesOfTheParameterString) {
    EXPECT_EQ(ValorChave("BAUD=9600 DATA=8", "BAUD"), "9600");
    EXPECT_EQ(ValorChave("BAUD = 9600", "BAUD"), "9600");
    EXPECT_EQ(ValorChave("BAUD9600", "BAUD"), "9600");
    EXPECT_EQ(ValorChave("DATA=8", "BAUD"), "");
    EXPECT_EQ(ValorChave("BAUD=", "BAUD"), "");
    EXPECT_EQ(InteiroOu("+12", 0), 12);
    EXPECT_EQ(InteiroOu("-3", 0), -3);
    EXPECT_EQ(InteiroOu("12a", 7), 7);
    EXPECT_EQ(InteiroOu("", 7), 7);
}

}  // namespace
}  // namespace mesaflux::device
