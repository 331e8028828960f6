// `mesaflux passwd`: sets the Basic user name and password of the server.
#include "app/command_registry.h"

#include "platform/console.h"
#include "platform/paths.h"
#include "shell/server_config.h"

#include <iostream>

namespace mesaflux::app {
namespace {

struct PasswdOptions {
    std::string config;
    std::string user;
};

// The settings are loaded, the secret is read, and only then are the credentials set and saved; an
// empty password returns 1 before anything is written.
int RunPasswd(const PasswdOptions& o) {
    shell::TServerConfig config(o.config.empty() ? platform::ArquivoConfiguracaoPadrao() : o.config);
    config.Load();
    // The user name from --user appears in the prompt so it is clear which account is being set.
    const std::string senha = platform::LerSegredo("Nova senha para " + o.user + ": ");
    if (senha.empty()) {
        std::cerr << "mesaflux: a senha não pode ser vazia\n";
        return 1;
    }
    config.DefinirCredenciais(o.user, senha);
    config.Save();
    // The running server keeps its old credentials, which is why the message asks for a restart.
    std::cout << "Credenciais de " << o.user << " gravadas em " << config.Arquivo()
              << " (reinicie o servidor para aplicá-las)" << std::endl;
    return 0;
}

const RegisterCommand registration([](CLI::App& app) {
    auto options = std::make_shared<PasswdOptions>();
    CLI::App* cmd = app.add_subcommand(
        "passwd", "Set the server's Basic user name and password; the password is read from standard input "
                  "(without echo on a terminal) and only its salted hash is stored");
    cmd->add_option("--config", options->config, "Settings file (INI); default as for `serve`");
    cmd->add_option("--user", options->user, "User name the clients must send")->required();
    cmd->callback([options] { ExitCode() = RunPasswd(*options); });
});

}  // namespace
}  // namespace mesaflux::app
