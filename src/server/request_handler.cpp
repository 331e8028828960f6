/*
 * Answers one HTTP request by running a fixed sequence of checks. Traversal text is stripped and
 * CORS headers are gathered, then root files are served and traversal may refuse the request;
 * after that the parameters and URL parts are built, credentials are checked and the module's
 * collections are searched for the named event. Each request gets its own module from
 * FMethodClass, which is released before the reply is shaped. The constructor sets the settings,
 * credentials and resolved hidden-file list, which are only read afterwards, and every exit of
 * Handle goes through finish.
 */
#include "server/request_handler.h"

#include "server/reply_shaper.h"
#include "server/static_files.h"
#include "server/text_codec.h"

#include <filesystem>

namespace mesaflux::server {
namespace {

void RemoveAll(std::string& s, std::string_view what) {
    // Erases every occurrence, resuming at the point of each erase: "a../b../" becomes "ab".
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p)) s.erase(p, what.size());
}

std::string WithoutTraversal(std::string s) {
    RemoveAll(s, "../");
    RemoveAll(s, "..\\");
    return s;
}

// Case-insensitive prefix test; four letters are enough to tell DELETE and PATCH, and any other
// word, HEAD or OPTIONS included, counts as GET.
TMethodCode MethodCode(const std::string& commandText) {
    auto starts = [&](std::string_view w) {
        return commandText.size() >= w.size() && SameText(std::string_view(commandText).substr(0, w.size()), w);
    };
    if (starts("POST")) return TMethodCode::POST;
    if (starts("PUT")) return TMethodCode::PUT;
    if (starts("DELE")) return TMethodCode::DELETE;
    if (starts("PATC")) return TMethodCode::PATCH;
    return TMethodCode::GET;
}

const char* kJson = "application/json";

}  // namespace

TRequestHandler::TRequestHandler(TServerSettings settings, TServerMethodClass methodClass,
                                 std::shared_ptr<TBasicCredentials> credentials)
    : FSettings(std::move(settings)), FMethodClass(std::move(methodClass)), FCredentials(std::move(credentials)) {
    // Hidden files are resolved once here, and a path that cannot be resolved is kept as written;
    // Hidden compares these texts exactly with the paths ResolveInside returns.
    for (const auto& f : FSettings.HiddenFiles) {
        std::error_code ec;
        const auto real = std::filesystem::weakly_canonical(f, ec);
        FHiddenReal.push_back(ec ? f : real.string());
    }
}

bool TRequestHandler::ExtractBasic(const std::string& header, std::string& user, std::string& password) {
    user.clear();
    password.clear();
    const std::string value = Trim(header);
    // A missing or blank header is not an error: the result is true with an empty user and
    // password.
    if (value.empty()) return true;
    const auto blank = value.find(' ');
    const std::string scheme = value.substr(0, blank);
    // Only the Basic scheme, in any letter case, is accepted; any other scheme returns false.
    if (!SameText(scheme, "Basic")) return false;
    std::string decoded;
    // A Basic value with no credentials or with bad Base64 still returns true and leaves both
    // strings empty.
    if (blank == std::string::npos || !Base64Decode(Trim(value.substr(blank + 1)), decoded)) return true;
    const auto colon = decoded.find(':');
    // The first colon splits the text: "u:p:q" gives user "u" and password "p:q"; with no colon,
    // the whole text is the user.
    user = decoded.substr(0, colon);
    if (colon != std::string::npos) password = decoded.substr(colon + 1);
    return true;
}

void TRequestHandler::Refuse401(HttpReply& reply) const {
    // The reply is reset, so headers set earlier are dropped; finish adds the CORS headers
    // afterwards.
    reply = HttpReply{};
    reply.status = 401;
    reply.reason = "Unauthorized";
    reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"" + FSettings.Realm + "\", charset=\"UTF-8\"");
    reply.body = "HTTP/1.1 401 Unauthorized";
}

bool TRequestHandler::Authorized(TServerMethodModule& module, const TUrlParts& url, const HttpRequest& request) const {
    const TServerEvent* event = module.FindEvent(url.ServerEventsName, url.EventName);
    // An event that waives authorization passes. An unknown event, or one that needs
    // authorization, passes only when a credentials object accepts the request's user and
    // password.
    if (event && !event->NeedAuthorization) return true;
    return FCredentials && FCredentials->Verify(request.user, request.password);
}

bool TRequestHandler::Hidden(const std::string& realPath) const {
    for (const auto& h : FHiddenReal)
        if (h == realPath) return true;
    return false;
}

bool TRequestHandler::ServeRootFile(const HttpRequest& request, const std::string& path,
                                    const std::string& commandText, HttpReply& reply) const {
    // A path is taken as a file only when a root is set and the path holds a dot; false lets the
    // request go on to the event checks.
    if (FSettings.RootPath.empty() || path.find('.') == std::string::npos) return false;
    const auto file = ResolveInside(FSettings.RootPath, path);
    if (!file || Hidden(*file)) return false;
    if (!FMethodClass) return false;
    const auto module = FMethodClass();
    // The file is guarded by the event rules of the URL parsed from the command text; a refusal
    // returns true so that the 401 becomes the answer.
    if (!Authorized(*module, ParseUrl(commandText), request)) {
        Refuse401(reply);
        return true;
    }
    reply.status = 200;
    reply.contentType = ContentTypeFor(*file);
    if (ContainsText(commandText, ".HTML")) reply.charset = "utf-8";
    // No body is read here; the reply carries only the file path.
    reply.filePath = *file;
    return true;
}

bool TRequestHandler::ServeProgramFile(const HttpRequest& request, const std::string& path, HttpReply& reply) const {
    if (FSettings.ProgramFolder.empty()) return false;
    std::string relative = path;
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    auto file = ResolveInside(FSettings.ProgramFolder, relative);
    if (!file) {
        // A page's relative resource: try again under the last segment of its Referer.
        const std::string* referer = request.Header("Referer");
        if (referer && !referer->empty() && referer->back() != '/') {
            const std::string last = referer->substr(referer->rfind('/') + 1);
            file = ResolveInside(FSettings.ProgramFolder, last + "/" + relative);
        }
    }
    if (file && !Hidden(*file)) {
        reply = HttpReply{};
        reply.status = 200;
        reply.contentType = ContentTypeFor(*file);
        reply.filePath = *file;
        return true;
    }
    // A source-map request that found no file still gets an empty 200 without a content type.
    if (path.find(".map") != std::string::npos) {
        reply = HttpReply{};
        reply.status = 200;
        reply.noContentType = true;
        return true;
    }
    return false;
}

void TRequestHandler::Shape(HttpReply& reply, const std::string& text, bool pure, const TBuiltRequest& built) const {
    std::string body = pure ? PureModeBody(text) : DataModeBody(built.Params.get(), text);
    if (built.Control.DataCompression) {
        // A compressed reply carries a body only with status 200; any other status moves the
        // escaped text into the reason line and sends no body. Handle sets the status before
        // calling here.
        if (reply.status == 200) {
            reply.body = CompressBody(body);
        } else {
            reply.reason = EscapeReason(text);
            reply.body.clear();
            reply.sendBody = false;
        }
        return;
    }
    reply.body = std::move(body);
}

void TRequestHandler::Handle(HttpRequest& request, HttpReply& reply, const WriteNow& writeNow) const {
    const std::string requestLine = Trim(request.RequestLine());
    std::string commandText = WithoutTraversal(requestLine);
    const std::string path = WithoutTraversal(request.Path());

    // 1. Cross-origin headers, when switched on.
    HeaderList cors;
    // Custom lines have the form "Name=Value", and a line without '=' becomes a header with an
    // empty value; the wildcard origin is added only when no custom lines are given.
    if (FSettings.CORS) {
        if (FSettings.CORS_CustomHeaders.empty()) cors.emplace_back("Access-Control-Allow-Origin", "*");
        for (const auto& line : FSettings.CORS_CustomHeaders) {
            const auto eq = line.find('=');
            cors.emplace_back(line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1));
        }
    }
    // The headers are inserted at the front once the reply is done, so earlier paths that reset
    // the reply cannot lose them.
    auto finish = [&]() { reply.headers.insert(reply.headers.begin(), cors.begin(), cors.end()); };

    // 2. A file under the document root.
    if (commandText.size() >= 3 && SameText(commandText.substr(0, 3), "GET") &&
        ServeRootFile(request, path, commandText, reply))
        return finish();

    // 3. Traversal texts refuse the request before anything else looks at it.
    if (FSettings.PathTraversalRaiseError &&
        (requestLine.find("../") != std::string::npos || requestLine.find("..\\") != std::string::npos)) {
        // This check reads the untouched request line; the root-file step above has already run on
        // the stripped path.
        reply = HttpReply{};
        reply.status = 404;
        reply.body = "HTTP/1.1 404 Url Not Found";
        return finish();
    }

    // 4. Protocol version out, method code from the front.
    for (const char* v : {" HTTP/1.0", " HTTP/1.1", " HTTP/2.0", " HTTP/2.1"}) RemoveAll(commandText, v);
    const TMethodCode method = MethodCode(commandText);

    // 5. The icon request is answered empty.
    if (path == "/favicon.ico") {
        reply = HttpReply{};
        // No body and no content type are sent.
        reply.noContentType = true;
        return finish();
    }

    // 6. Parameters and URL parts.
    TBuiltRequest built = BuildParams(request, commandText);
    TUrlParts& url = built.Url;

    // 8. Without a server-methods class nothing can answer.
    if (!FMethodClass) {
        reply.status = 401;
        reply.contentType = kJson;
        reply.charset = "utf-8";
        const std::string error = R"({"STATUS":"-5","MENSSAGE":"Server Methods Cannot Assigned"})";
        // When an event name is present, the error is wrapped in the data-mode envelope with
        // PARAMS set to null.
        reply.body = url.EventName.empty() ? error : DataModeBody(nullptr, error);
        return finish();
    }

    // 9. The request's own module instance.
    std::unique_ptr<TServerMethodModule> module = FMethodClass();
    // Client facts are copied into this request's own module, which lives until just before the
    // reply is shaped.
    module->ClientWelcomeMessage = built.Control.WelcomeMessage;
    module->ClientInfo.ip = Trim(request.peerIp);
    module->ClientInfo.port = request.peerPort;
    module->ClientInfo.BaseRequest = url.ServerEventsName;
    module->ClientInfo.Request = url.EventName;
    if (const std::string* agent = request.Header("User-Agent")) module->ClientInfo.UserAgent = Trim(*agent);

    // 10. Credentials.
    if (!Authorized(*module, url, request)) {
        module.reset();
        Refuse401(reply);
        return finish();
    }

    // 11. A path the grammar left unnamed.
    if (url.EventName.empty() && !path.empty()) {
        // This applies only when BuildParams named no event. Trim keeps a leading slash, so "/a"
        // gives events name "" and event "a", while "c/e" gives "c" and "e".
        const std::string p = Trim(path);
        const auto slash = p.find('/');
        if (slash == std::string::npos) {
            url.EventName = p;
        } else {
            url.ServerEventsName = p.substr(0, slash);
            url.EventName = p.substr(slash + 1);
        }
    }

    // 12-13. Default page.
    reply.contentType = kJson;
    if (url.EventName.empty() && url.ServerEventsName.empty()) {
        module.reset();
        reply.status = 200;
        reply.contentType = "text/html";
        reply.charset = "utf-8";
        if (FSettings.DefaultPage.empty()) {
            reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Mesaflux</title></head>"
                         "<body><h1>Server Status - Online</h1></body></html>";
        } else {
            // Each configured line ends with CRLF.
            for (const auto& line : FSettings.DefaultPage) reply.body += line + "\r\n";
        }
        return finish();
    }

    // 14.
    reply.contentEncoding = "utf-8";
    reply.charset = "utf-8";

    // 15. Asynchronous mode answers before the event runs; its outcome is not sent.
    if (built.Control.AssyncExec.value_or(false)) {
        HttpReply early;
        early.contentType = kJson;
        early.contentEncoding = "utf-8";
        // The early reply copies the CORS headers itself, because finish touches only the main
        // reply; the event below still runs.
        early.headers = cors;
        early.body = R"({"status":"OK", "assyncmsg":"AssyncCommand Executed"})";
        writeNow(early);
    }

    // 17. Event search over the module's collections in design order.
    std::string replyText;
    bool pure = true;
    bool found = false;
    int errorStatus = 200;
    // Collections are tried in order, and the first one that addresses the events name and holds
    // the event decides; later collections are not tried.
    for (auto& collection : module->Collections()) {
        TServerEvent* event = module->Addresses(*collection, url.ServerEventsName) ? collection->Find(url.EventName)
                                                                                   : nullptr;
        if (!event) {
            replyText = "Event not found...";
            continue;
        }
        found = true;
        // A collection with a non-blank tag needs the request's tag to match it exactly; a
        // mismatch ends the search with status 401.
        if (!Trim(collection->AccessTag).empty() && collection->AccessTag != built.Control.AccessTag) {
            replyText = "Invalid Access tag...";
            if (built.EncodeStrings) replyText = Base64Encode(replyText);
            errorStatus = 401;
            break;
        }
        if (!event->AdmitsMethod(method)) {
            // An event with no routes at all gives 500; routes that exclude this method give 403
            // with the list of admitted methods.
            if (event->Routes.empty()) {
                replyText = "Acceptable HTTP methods not defined on server";
                errorStatus = 500;
            } else {
                replyText = "Request rejected. Acceptable HTTP methods: " + event->AdmittedMethods();
                errorStatus = 403;
            }
            break;
        }
        // The event gets a list even when the request created none, and CompleteParams works on it
        // before the event runs.
        if (!built.Params) built.Params = std::make_unique<TEventParams>();
        event->CompleteParams(*built.Params);
        try {
            std::string result;
            if (event->OnReplyEvent) event->OnReplyEvent(*built.Params, result);
            // A blank result becomes a fixed OK message; pure stays true on every error path, so
            // errors go out in pure mode.
            replyText = Trim(result).empty() ? std::string(R"({"MESSAGE":"OK",  "RESULT":"OK"})") : result;
            pure = event->JsonMode == TJsonMode::jmPureJSON;
        } catch (const std::exception& e) {
            // An exception's message becomes the reply text, in Base64 when encodestrings was
            // sent, with status 500.
            replyText = built.EncodeStrings ? Base64Encode(e.what()) : e.what();
            if (errorStatus == 200) errorStatus = 500;
        }
        break;
    }
    // found is false only when no collection held the event; the program folder is tried before
    // answering 404.
    if (!found) {
        // 18. Nothing answered: a file of the program's folder, or not found.
        module.reset();
        if (ServeProgramFile(request, path, reply)) return finish();
        if (errorStatus == 200) errorStatus = 404;
        replyText = "Event not found...";
    }

    // 19. The module goes before the reply is written.
    module.reset();
    // Shape reads this status to decide whether a compressed reply keeps its body.
    reply.status = errorStatus;
    Shape(reply, replyText, pure, built);
    finish();
}

}  // namespace mesaflux::server
