#include "device/virtual_printer.h"

#include "common/text_utils.h"

#include <utility>  // before Asio: its awaitable header needs std::exchange

#include <boost/asio.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace mesaflux::device {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

class Session;

// The readable form, one printed line per text line.
std::string TextoPorLinha(const ByteString& bytes) {
    // A text line includes its '\n' and gets one more '\n' after its readable form; trailing bytes
    // without a line feed still end with '\n', and empty input gives "".
    std::string out;
    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
        std::size_t lf = bytes.find('\n', inicio);
        std::size_t fim = lf == ByteString::npos ? bytes.size() : lf + 1;
        out += common::TextoLegivel(std::string_view(bytes).substr(inicio, fim - inicio));
        out += '\n';
        inicio = fim;
    }
    return out;
}

std::string NomeNumerado(int numero, const char* extensao) {
    char nome[32];
    // Numbers are zero-padded to four digits: 7 gives "0007.bin".
    std::snprintf(nome, sizeof nome, "%04d.%s", numero, extensao);
    return nome;
}

}  // namespace

// Shared through shared_ptr by the VirtualPrinter, every Session and the serving thread, so it
// outlives whichever of them finishes last.
struct VirtualPrinter::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Sensors sensors;
    std::map<char, std::string> info{{'A', "1.00 ESC/POS"}, {'B', "Mesaflux"}, {'C', "Mesaflux Virtual 80"},
                                     {'D', "VP0000001"}};
    std::uint8_t typeId = 0x02;
    bool silent = false;
    // Scripted answers of other printer families: (query, answer), first match wins.
    std::vector<std::pair<ByteString, ByteString>> answers;
    // Length of the longest scripted query, recomputed by SetAnswer; it bounds how many recent
    // bytes each session keeps.
    std::size_t longestQuery = 0;

    struct Conn {
        ByteString bytes;
        bool ended = false;
    };
    std::deque<Conn> conns;
    // Slot i of conns belongs to connection index forgotten + i, so a session accepted before a
    // Clear finds an index below forgotten and stores nothing more.
    std::size_t forgotten = 0;  // connections dropped by Clear, still counted for numbering
    std::string outDir;
    int firstNumber = 1;

    asio::io_context io;
    std::optional<tcp::acceptor> acceptor;
    std::set<std::shared_ptr<Session>> sessions;  // touched only on the serving thread
    std::thread thread;
    bool running = false;

    // Example: with all sensors false, n = 1 gives 0x16 because the drawer bit is set while the
    // drawer is closed, n = 2 and n = 4 give 0x12, and PaperOut with n = 4 gives 0x72. Other
    // values of n give 0x12.
    std::uint8_t StatusByte(int n) const {
        // Bits 1 and 4 are always set in these answers; each sensor sets only its own bits.
        std::uint8_t b = 0x12;
        switch (n) {
            case 1:
                if (!sensors.DrawerOpen) b |= 0x04;
                if (sensors.OffLine) b |= 0x08;
                break;
            case 2:
                if (sensors.CoverOpen) b |= 0x04;
                if (sensors.PaperOut) b |= 0x20;
                break;
            case 4:
                if (sensors.PaperNearEnd) b |= 0x0C;
                if (sensors.PaperOut) b |= 0x60;
                break;
            default: break;
        }
        return b;
    }

    void Accept(const std::shared_ptr<State>& self);
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<VirtualPrinter::State> state, std::size_t index, int number)
        : FSocket(std::move(socket)), FState(std::move(state)), FIndex(index), FNumber(number) {
        // The .bin file is truncated and then filled chunk by chunk as data arrives.
        if (!FState->outDir.empty()) {
            FBinPath = std::filesystem::path(FState->outDir) / NomeNumerado(number, "bin");
            FBin.open(FBinPath, std::ios::binary | std::ios::trunc);
        }
    }

    void Start() { Read(); }

    void Close() {
        boost::system::error_code ec;
        FSocket.shutdown(tcp::socket::shutdown_both, ec);
        FSocket.close(ec);
    }

private:
    void Read() {
        auto self = shared_from_this();
        // Received bytes are handled before the error is checked, so data that arrives together
        // with end of stream is kept; any error, end of stream included, finishes the session.
        FSocket.async_read_some(asio::buffer(FBuffer), [self](const boost::system::error_code& ec, std::size_t n) {
            if (n > 0) self->Handle(n);
            if (ec) return self->Finish();
            self->Read();
        });
    }

    void Handle(std::size_t n) {
        ByteString chunk(FBuffer.data(), n);
        // Flushing each chunk keeps the .bin file current while the connection is still open.
        if (FBin) FBin.write(chunk.data(), static_cast<std::streamsize>(chunk.size())).flush();
        ByteString answer;
        {
            std::lock_guard lock(FState->mutex);
            // One lock covers the append and the whole parse, so scripted answers, sensors and
            // info are read in a consistent state.
            if (FIndex >= FState->forgotten) FState->conns[FIndex - FState->forgotten].bytes += chunk;
            for (char c : chunk) {
                if (!Scripted(c, answer)) Parse(static_cast<unsigned char>(c), answer);
            }
        }
        FState->changed.notify_all();
        if (!answer.empty()) Write(std::move(answer));
    }

    // A scripted query ends at this byte: its answer replaces any built-in one.
    bool Scripted(char c, ByteString& answer) {
        if (FState->answers.empty()) return false;
        FRecent += c;
        // Keeps only the last longestQuery bytes; a query longer than the bytes seen so far cannot
        // match.
        if (FRecent.size() > FState->longestQuery) FRecent.erase(0, FRecent.size() - FState->longestQuery);
        for (const auto& [query, reply] : FState->answers) {
            // Queries are tried in list order and the first whose bytes end the recent window
            // wins.
            if (FRecent.size() >= query.size() && FRecent.compare(FRecent.size() - query.size(), query.size(), query) == 0) {
                if (!FState->silent) answer += reply;
                // A match consumes the byte, clears the window and resets the built-in parser, so
                // the same bytes never trigger a second answer. It does this even when silent.
                FRecent.clear();
                FParse = 0;
                return true;
            }
        }
        return false;
    }

    // Real-time and information queries may straddle reads, so the parser keeps its state.
    void Parse(unsigned char c, ByteString& answer) {
        // FParse: 0 idle, 1 after DLE, 2 after DLE EOT, 3 after GS, 4 after GS I. Example: 10 04
        // 02 answers StatusByte(2), even when the bytes come in separate reads.
        switch (FParse) {
            case 1:  // DLE
                if (c == 0x04) { FParse = 2; return; }
                break;
            case 2:  // DLE EOT
                FParse = 0;
                if (c >= 1 && c <= 4) {
                    if (!FState->silent) answer += static_cast<char>(FState->StatusByte(c));
                    return;
                }
                break;
            case 3:  // GS
                if (c == 'I') { FParse = 4; return; }
                break;
            case 4:  // GS I
                FParse = 0;
                if (!FState->silent) Information(c, answer);
                return;
            default: break;
        }
        // A byte that completes no query starts a new one if it is DLE or GS, so DLE DLE EOT 1 is
        // still answered.
        FParse = c == 0x10 ? 1 : c == 0x1D ? 3 : 0;
    }

    void Information(unsigned char n, ByteString& answer) {
        // The table is looked up first, so SetInfo can also override the numeric queries; a value
        // of n matching nothing gets no answer.
        if (auto it = FState->info.find(static_cast<char>(n)); it != FState->info.end()) {
            answer += '_' + it->second + '\0';
        } else if (n == 1 || n == '1') {
            answer += static_cast<char>(0x20);  // model ID
        } else if (n == 2 || n == '2') {
            answer += static_cast<char>(FState->typeId);
        } else if (n == 3 || n == '3') {
            answer += static_cast<char>(0x31);  // version ID
        }
    }

    void Write(ByteString data) {
        // Only one async_write is in flight at a time; later answers wait in FOut until the one
        // before completes.
        const bool idle = FOut.empty();
        FOut.push_back(std::move(data));
        if (idle) WriteNext();
    }

    void WriteNext() {
        auto self = shared_from_this();
        asio::async_write(FSocket, asio::buffer(FOut.front()), [self](const boost::system::error_code& ec, std::size_t) {
            if (ec) return;  // the read side sees the loss and ends the session
            self->FOut.pop_front();
            if (!self->FOut.empty()) self->WriteNext();
        });
    }

    // The guard makes this run once per session, although Close also leads to a read error that
    // would call it again.
    void Finish() {
        if (FFinished) return;
        FFinished = true;
        Close();
        ByteString all;
        {
            std::lock_guard lock(FState->mutex);
            if (FIndex >= FState->forgotten) {
                auto& conn = FState->conns[FIndex - FState->forgotten];
                all = conn.bytes;
            }
        }
        // The .txt text comes from the copied bytes, so the file is written outside the lock; it
        // is not written when the slot was cleared.
        if (FBin.is_open()) {
            FBin.close();
            std::ofstream txt(std::filesystem::path(FState->outDir) / NomeNumerado(FNumber, "txt"),
                              std::ios::binary | std::ios::trunc);
            txt << TextoPorLinha(all);
        }
        {
            // The slot is marked ended only after the files are complete, so WaitForJobs and Jobs
            // never see a job whose .txt is missing.
            std::lock_guard lock(FState->mutex);
            if (FIndex >= FState->forgotten) FState->conns[FIndex - FState->forgotten].ended = true;
        }
        FState->changed.notify_all();
        // The set no longer owns the session here, but the handler's captured self keeps it alive
        // until the callback returns.
        FState->sessions.erase(shared_from_this());
    }

    tcp::socket FSocket;
    std::shared_ptr<VirtualPrinter::State> FState;
    std::size_t FIndex;
    int FNumber;
    std::array<char, 8192> FBuffer{};
    std::filesystem::path FBinPath;
    std::ofstream FBin;
    std::deque<ByteString> FOut;
    int FParse = 0;
    ByteString FRecent;  // the last bytes, as long as the longest scripted query
    bool FFinished = false;
};

}  // namespace

void VirtualPrinter::State::Accept(const std::shared_ptr<State>& self) {
    acceptor->async_accept([self](const boost::system::error_code& ec, tcp::socket socket) {
        if (ec) {
            // Aborting, or closing by Stop, ends the accept loop; any other failure just accepts
            // again.
            if (ec == asio::error::operation_aborted || !self->acceptor->is_open()) return;
            return self->Accept(self);  // a failed accept (out of descriptors...) ends no service
        }
        std::size_t index;
        {
            std::lock_guard lock(self->mutex);
            // Index counts every connection since construction, including those dropped by Clear,
            // so file numbers never repeat within a run.
            index = self->forgotten + self->conns.size();
            self->conns.emplace_back();
        }
        // Example: with firstNumber 8 and index 0 the files are 0008.bin and 0008.txt.
        auto session = std::make_shared<Session>(std::move(socket), self, index, self->firstNumber + static_cast<int>(index));
        self->sessions.insert(session);
        session->Start();
        self->changed.notify_all();
        self->Accept(self);
    });
}

VirtualPrinter::VirtualPrinter() : VirtualPrinter(Options{}) {}

VirtualPrinter::VirtualPrinter(Options options) : FOptions(std::move(options)), FState(std::make_shared<State>()) {}

VirtualPrinter::~VirtualPrinter() { Stop(); }

void VirtualPrinter::Start() {
    if (Running()) return;
    auto& st = *FState;
    if (!FOptions.OutDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(FOptions.OutDir, ec);
        if (!std::filesystem::is_directory(FOptions.OutDir))
            throw std::runtime_error("Pasta de saída inválida: " + FOptions.OutDir);
        // Numbering goes on after the files of an earlier run.
        int maior = 0;
        for (const auto& e : std::filesystem::directory_iterator(FOptions.OutDir, ec)) {
            const auto nome = e.path().filename().string();
            // Only names of the form dddd.bin count; if 0007.bin is the highest, firstNumber
            // becomes 8.
            if (nome.size() == 8 && nome.substr(4) == ".bin" && std::isdigit(static_cast<unsigned char>(nome[0])))
                maior = std::max(maior, std::atoi(nome.substr(0, 4).c_str()));
        }
        st.firstNumber = maior + 1;
        st.outDir = FOptions.OutDir;
    }
    try {
        tcp::resolver resolver(st.io);
        // With Port 0 the system picks a free port, read back into FPort below; only the first
        // resolved endpoint is used.
        auto endpoints = resolver.resolve(FOptions.Host, std::to_string(FOptions.Port), tcp::resolver::passive);
        if (endpoints.empty()) throw std::runtime_error("endereço não encontrado");
        tcp::endpoint ep = *endpoints.begin();
        st.acceptor.emplace(st.io);
        st.acceptor->open(ep.protocol());
        st.acceptor->set_option(tcp::acceptor::reuse_address(true));
        st.acceptor->bind(ep);
        st.acceptor->listen();
        FPort = st.acceptor->local_endpoint().port();
    } catch (const std::exception& e) {
        st.acceptor.reset();
        throw std::runtime_error("Impressora virtual não pode escutar em " + FOptions.Host + ":" +
                                 std::to_string(FOptions.Port) + ": " + e.what());
    }
    // A run() that has returned leaves the io_context stopped, so restart is needed for a Start
    // after Stop.
    st.io.restart();
    st.Accept(FState);
    st.running = true;
    // The thread captures its own shared_ptr, so State stays alive while io.run() is executing.
    st.thread = std::thread([state = FState] { state->io.run(); });
}

void VirtualPrinter::Stop() {
    auto& st = *FState;
    if (!st.running) return;
    // The acceptor and sockets are closed on the serving thread, the only one that touches them
    // and the sessions set. Once every handler has completed, run() returns and the join ends.
    asio::post(st.io, [state = FState] {
        boost::system::error_code ec;
        state->acceptor->close(ec);
        // Closing ends each session's read, which completes its files.
        for (auto& s : std::set<std::shared_ptr<Session>>(state->sessions)) s->Close();
    });
    st.thread.join();
    st.acceptor.reset();
    st.sessions.clear();
    st.running = false;
}

bool VirtualPrinter::Running() const { return FState->running; }

std::string VirtualPrinter::PortaTCP() const { return "TCP:" + FOptions.Host + ":" + std::to_string(FPort); }

void VirtualPrinter::SetSensors(const Sensors& s) {
    std::lock_guard lock(FState->mutex);
    FState->sensors = s;
}

VirtualPrinter::Sensors VirtualPrinter::GetSensors() const {
    std::lock_guard lock(FState->mutex);
    return FState->sensors;
}

void VirtualPrinter::SetInfo(char n, const std::string& text) {
    std::lock_guard lock(FState->mutex);
    FState->info[n] = text;
}

void VirtualPrinter::SetAnswer(const ByteString& query, const ByteString& answer) {
    if (query.empty()) return;
    std::lock_guard lock(FState->mutex);
    auto& list = FState->answers;
    // Replacing a query moves it to the end of the list, which changes its place in the
    // first-match order.
    std::erase_if(list, [&](const auto& e) { return e.first == query; });
    if (!answer.empty()) list.emplace_back(query, answer);
    FState->longestQuery = 0;
    for (const auto& e : list) FState->longestQuery = std::max(FState->longestQuery, e.first.size());
}

void VirtualPrinter::SetTypeId(std::uint8_t b) {
    std::lock_guard lock(FState->mutex);
    FState->typeId = b;
}

void VirtualPrinter::SetSilent(bool silent) {
    std::lock_guard lock(FState->mutex);
    FState->silent = silent;
}

std::uint8_t VirtualPrinter::StatusByte(int n) const {
    std::lock_guard lock(FState->mutex);
    return FState->StatusByte(n);
}

std::vector<ByteString> VirtualPrinter::Jobs() const {
    std::lock_guard lock(FState->mutex);
    std::vector<ByteString> out;
    for (const auto& c : FState->conns)
        if (c.ended) out.push_back(c.bytes);
    return out;
}

std::vector<ByteString> VirtualPrinter::Received() const {
    std::lock_guard lock(FState->mutex);
    std::vector<ByteString> out;
    for (const auto& c : FState->conns) out.push_back(c.bytes);
    return out;
}

std::size_t VirtualPrinter::JobCount() const {
    std::lock_guard lock(FState->mutex);
    std::size_t n = 0;
    for (const auto& c : FState->conns) n += c.ended ? 1 : 0;
    return n;
}

std::size_t VirtualPrinter::ConnectionCount() const {
    std::lock_guard lock(FState->mutex);
    return FState->conns.size();
}

bool VirtualPrinter::WaitForJobs(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(FState->mutex);
    // The count covers only the slots kept since the last Clear, and Finish's notify_all wakes the
    // wait each time a connection ends.
    return FState->changed.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const auto& c : FState->conns) n += c.ended ? 1 : 0;
        return n >= count;
    });
}

void VirtualPrinter::Clear() {
    std::lock_guard lock(FState->mutex);
    // Files already written and sessions still open stay; the open sessions only stop recording in
    // memory.
    FState->forgotten += FState->conns.size();
    FState->conns.clear();
}

}  // namespace mesaflux::device
