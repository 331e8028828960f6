// The `mesaflux serve` and `mesaflux passwd` programs, run for real.
#include "support/background_process.h"
#include "support/http_client.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace mesaflux::testing {
namespace {

// Writes a settings file with a [PosPrinter] section and a [Servidor] section that gives the port
// and a logs folder inside dir, then returns its path; the logs folder is not created here.
std::string Config(const TempDir& dir, uint16_t port) {
    const auto file = dir / "s.ini";
    WriteFile(file, "[PosPrinter]\nModelo=1\n\n[Servidor]\nPorta=" + std::to_string(port) + "\nPastaLogs=" +
                        (dir / "logs").string() + "\n");
    return file.string();
}

TEST(ServeCommand, ServesTesteLogsItsStartAndStopsOnSigterm) {
    TempDir dir("serve");
    const uint16_t port = FreePort();
    const std::string config = Config(dir, port);
    BackgroundProcess serve({MESAFLUX_BINARY, "serve", "--config", config}, (dir / "out.txt").string());
    // No request is sent until "porta <number>" shows up in the output.
    ASSERT_TRUE(serve.WaitForOutput("porta " + std::to_string(port))) << serve.Output();
    // The settings file holds no credentials, so the default user and password are expected to
    // work.
    const HttpResult r = HttpCall(port, "GET", "/teste", {{"Authorization", BasicAuth("userzelmor", "lufdag")}});
    EXPECT_EQ(r.status, 200);
    // rfind at 0 checks that the body begins with this JSON prefix.
    EXPECT_EQ(r.body.rfind(R"({"PARAMS":[{"ObjectType":"toParam", "Direction":"odOUT")", 0), 0u) << r.body;
    // An exit status of 0 means the program stopped on its own after SIGTERM; being killed by the
    // signal would give 128 plus the signal number.
    EXPECT_EQ(serve.Stop(SIGTERM), 0) << serve.Output();
    std::string log;
    // Every file in the logs folder is read, since the day file's name depends on the date.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "logs")) log += ReadFile(entry.path());
    EXPECT_NE(log.find(": - API Ativa\r\n" + std::string(70, '-') + "\r\n"), std::string::npos) << log;
    // After one run the settings file holds an argon2id hash, which shows the first start wrote
    // the initial password back in hashed form.
    EXPECT_NE(ReadFile(config).find("SenhaHash=$argon2id$"), std::string::npos);
}

TEST(ServeCommand, PortInUseFailsWithTheMessageAndLogsIt) {
    TempDir dir("serve");
    const uint16_t port = FreePort();
    const std::string config = Config(dir, port);
    BackgroundProcess first({MESAFLUX_BINARY, "serve", "--config", config}, (dir / "first.txt").string());
    ASSERT_TRUE(first.WaitForOutput("porta")) << first.Output();
    // A second server on the same port must exit with 1 and name the error on standard error while
    // the first one still holds the port.
    const RunResult second = RunProgram({MESAFLUX_BINARY, "serve", "--config", config});
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_NE(second.Err.find("Address already in use"), std::string::npos) << second.Err;
    first.Stop(SIGINT);
    // Both processes write to the same logs folder, so the lines checked below may come from
    // either one.
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "logs")) log += ReadFile(entry.path());
    EXPECT_NE(log.find(": - Erro no create - Address already in use\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": - API Inativa\r\n"), std::string::npos) << log;
}

TEST(PasswdCommand, StoresTheNewCredentialsHashed) {
    TempDir dir("passwd");
    const uint16_t port = FreePort();
    const std::string config = Config(dir, port);
    // The second argument is standard input; the password contains a colon, which a password may
    // hold although a user name may not.
    const RunResult set = RunProgram({MESAFLUX_BINARY, "passwd", "--config", config, "--user", "caixa"}, "nova:senha\n");
    ASSERT_EQ(set.ExitCode, 0) << set.Err;
    const std::string text = ReadFile(config);
    EXPECT_NE(text.find("Usuario=caixa"), std::string::npos);
    // The plain password must not appear, and the other section must survive the rewrite.
    EXPECT_EQ(text.find("nova:senha"), std::string::npos);
    EXPECT_NE(text.find("[PosPrinter]\nModelo=1"), std::string::npos);

    BackgroundProcess serve({MESAFLUX_BINARY, "serve", "--config", config}, (dir / "out.txt").string());
    ASSERT_TRUE(serve.WaitForOutput("porta")) << serve.Output();
    EXPECT_EQ(HttpCall(port, "GET", "/teste", {{"Authorization", BasicAuth("caixa", "nova:senha")}}).status, 200);
    // Once a user is set, the default credentials are refused.
    EXPECT_EQ(HttpCall(port, "GET", "/teste", {{"Authorization", BasicAuth("userzelmor", "lufdag")}}).status, 401);
    serve.Stop(SIGTERM);

    // With empty standard input, passwd must fail.
    EXPECT_NE(RunProgram({MESAFLUX_BINARY, "passwd", "--config", config, "--user", "x"}, "").ExitCode, 0);
}

}  // namespace
}  // namespace mesaflux::testing
