// Settings of the event server. They are fixed while the server is active and
// read concurrently by the connection threads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mesaflux::server {

struct TServerSettings {
    int ServicePort = 8082;
    // Read time-out of a connection in milliseconds; -1 and 0 wait without limit.
    int RequestTimeout = -1;
    std::vector<std::string> DefaultPage;
    bool PathTraversalRaiseError = true;
    bool CORS = false;
    std::vector<std::string> CORS_CustomHeaders = {
        "Access-Control-Allow-Origin=*",
        "Access-Control-Allow-Methods=GET, POST, PATCH, PUT, DELETE, OPTIONS",
        "Access-Control-Allow-Headers=Content-Type, Origin, Accept, Authorization, X-CUSTOM-HEADER"};
    // Document root of GET file requests; empty or absent folder: nothing served from it.
    std::string RootPath;
    // Folder of the program, the last place a request that names no event looks in.
    std::string ProgramFolder;
    // Files never served from either folder (the settings file holds the password hash).
    std::vector<std::string> HiddenFiles;
    // Largest request body accepted; a larger one is answered 413.
    std::size_t BodyLimit = 8 * 1024 * 1024;
    std::string Realm = "Protected Space...";
};

}  // namespace mesaflux::server
