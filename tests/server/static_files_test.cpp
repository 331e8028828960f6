// Files served from the document root and the program's folder: only regular files
// inside them, only with credentials, never the settings file.
#include "server_fixture.h"
#include "support/temp_dir.h"

#include <filesystem>

namespace mesaflux::testing {
namespace {
namespace fs = std::filesystem;

// Each test gets its own temp tree, built here before Start is called; the callback passed to
// Start edits the server settings to use that tree.
class StaticFilesTest : public ServerFixture {
protected:
    void SetUp() override {
        // The folders are created first so that the files written below have somewhere to go.
        fs::create_directories(FDir / "www" / "sub");
        fs::create_directories(FDir / "prog" / "pagina");
        WriteFile(FDir / "www" / "index.html", "<h1>ola</h1>");
        WriteFile(FDir / "www" / "sub" / "a.png", "PNG");
        WriteFile(FDir / "www" / "ServerPrintMesaflux.ini", "[Servidor]\nSenhaHash=segredo\n");
        // segredo.txt sits beside www, outside the root; the two links below point from inside the
        // root at it and at the whole temp folder, and the escape cases request them.
        WriteFile(FDir / "segredo.txt", "fora");
        fs::create_symlink(FDir / "segredo.txt", FDir / "www" / "link.txt");
        fs::create_directory_symlink(FDir.path(), FDir / "www" / "raiz");
        WriteFile(FDir / "prog" / "app.js", "console.log(1)");
        WriteFile(FDir / "prog" / "pagina" / "estilo.css", "p{}");
        Start([this](server::TServerSettings& s) {
            s.RootPath = (FDir / "www").string();
            s.ProgramFolder = (FDir / "prog").string();
            // The settings file lies inside the root, so serving it is kept from happening only by
            // this list, which the "never served" case checks.
            s.HiddenFiles = {(FDir / "www" / "ServerPrintMesaflux.ini").string()};
        });
    }
    // Built with the fixture, before SetUp runs, so its path already exists when SetUp fills it.
    TempDir FDir{"static"};
};

TEST_F(StaticFilesTest, ServesFilesByTheirFormsAndRefusesEscapes) {
    struct Case {
        const char* name;
        std::string target;
        bool auth;
        int status;
        std::string contentType;
        std::string body;
        // Extra request headers, empty for most cases; the loop adds Authorization on its own
        // whenever auth is set.
        std::vector<std::pair<std::string, std::string>> headers = {};
    };
    // Every refused path is expected to give this body and the JSON Content-Type, so escapes,
    // links and the hidden file look the same as a file that does not exist.
    const std::string notFound = "Event not found...";
    const std::string json = "application/json; charset=utf-8";
    // estilo.css is neither in www nor at the top of prog; it is found only because the Referer
    // path /pagina names prog/pagina. The missing map gives 200 with an empty body and no
    // Content-Type.
    const std::vector<Case> cases = {
        {"document root, html", "/index.html", true, 200, "text/html; charset=utf-8", "<h1>ola</h1>"},
        {"document root, sub folder", "/sub/a.png", true, 200, "image/png", "PNG"},
        {"document root needs credentials", "/index.html", false, 401, "text/html; charset=ISO-8859-1",
         "HTTP/1.1 401 Unauthorized"},
        {"symbolic link out of the root", "/link.txt", true, 404, json, notFound},
        {"folder link out of the root", "/raiz/segredo.txt", true, 404, json, notFound},
        {"encoded traversal", "/sub/%2e%2e/%2e%2e/segredo.txt", true, 404, json, notFound},
        {"settings file is never served", "/ServerPrintMesaflux.ini", true, 404, json, notFound},
        {"program folder", "/app.js", true, 200, "application/javascript", "console.log(1)"},
        {"program folder through the referer", "/estilo.css", true, 200, "text/css", "p{}",
         {{"Referer", "http://x/pagina"}}},
        {"missing source map", "/nada.js.map", true, 200, "-", ""},
    };
    for (const auto& c : cases) {
        // Puts the case name on any failure raised during this iteration.
        SCOPED_TRACE(c.name);
        auto headers = c.headers;
        if (c.auth) headers.emplace_back("Authorization", BasicAuth(kUser, kPassword));
        const HttpResult r = HttpCall(port(), "GET", c.target, headers);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        // "-" means the header must be absent, which differs from expecting an empty value.
        if (c.contentType == "-") {
            EXPECT_FALSE(r.HasHeader("Content-Type"));
        } else {
            EXPECT_EQ(r.Header("Content-Type"), c.contentType);
        }
    }
}

}  // namespace
}  // namespace mesaflux::testing
