/*
 * Checks the server settings file. A missing file gives the defaults, and saving keeps other
 * sections as written. The first GarantirCredenciais call stores only a hash of the initial
 * password, and later calls change nothing. Out-of-range ports and bad user names are refused.
 */
#include "shell/server_config.h"

#include "server/basic_credentials.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace mesaflux::testing {
namespace {

TEST(ServerConfig, DefaultsWithoutAFile) {
    TempDir dir("cfg");
    shell::TServerConfig c((dir / "x.ini").string());
    c.Load();
    EXPECT_EQ(c.Porta, 8083);
    EXPECT_EQ(c.Usuario, "userzelmor");
    EXPECT_EQ(c.TempoLimiteRequisicao, -1);
    // 8388608 is 8 × 1024 × 1024.
    EXPECT_EQ(c.LimiteCorpo, 8388608u);
    // With no folder set, the effective web folder is www beside the settings file.
    EXPECT_EQ(c.PastaWebEfetiva(), (dir / "www").string());
}

TEST(ServerConfig, WritesKeepTheWorkbenchSectionsAndTheFirstStartHashesTheInitialPassword) {
    TempDir dir("cfg");
    const auto file = dir / "ServerPrintMesaflux.ini";
    WriteFile(file, "[PosPrinter]\nModelo=1\nPorta=RAW:Cozinha\n\n[Servidor]\nPorta=9000\n");
    shell::TServerConfig c(file.string());
    c.Load();
    EXPECT_EQ(c.Porta, 9000);
    // True when credentials were created; the second call finds them and returns false.
    EXPECT_TRUE(c.GarantirCredenciais());
    EXPECT_FALSE(c.GarantirCredenciais());
    c.Save();
    const std::string text = ReadFile(file);
    // The [PosPrinter] lines come first and unchanged, its own Porta key included, which is a
    // different key from the one in [Servidor].
    EXPECT_EQ(text.rfind("[PosPrinter]\nModelo=1\nPorta=RAW:Cozinha\n", 0), 0u) << text;
    EXPECT_EQ(text.find("lufdag"), std::string::npos) << "the password is stored only hashed";

    shell::TServerConfig again(file.string());
    again.Load();
    EXPECT_EQ(again.Porta, 9000);
    server::TBasicCredentials creds(again.Usuario, again.SenhaHash);
    EXPECT_TRUE(creds.Verify("userzelmor", "lufdag"));
    // The password check is case-sensitive.
    EXPECT_FALSE(creds.Verify("userzelmor", "Lufdag"));
}

TEST(ServerConfig, RejectsImpossibleValuesAndUserNamesWithColons) {
    TempDir dir("cfg");
    // 70000 is above 65535, the largest TCP port.
    WriteFile(dir / "a.ini", "[Servidor]\nPorta=70000\n");
    shell::TServerConfig bad((dir / "a.ini").string());
    EXPECT_THROW(bad.Load(), std::runtime_error);
    shell::TServerConfig c((dir / "b.ini").string());
    // Basic authentication sends "user:password" and splits it at the first colon, so a user name
    // holding a colon could never match; an empty name is refused too.
    EXPECT_THROW(c.DefinirCredenciais("a:b", "x"), std::invalid_argument);
    EXPECT_THROW(c.DefinirCredenciais("", "x"), std::invalid_argument);
}

}  // namespace
}  // namespace mesaflux::testing
