// The reference for the network load benchmark: a minimal Boost.Beast HTTP and WebSocket server
// with the same I/O threads as gorvane-server, answering the load's requests with the very bytes
// the game server answered them with (so the same message sizes), and doing no other work. It
// takes those answers at its start from a running game server (one scripted player: sign in,
// the account, the two socket RPCs, a computer match, joining and leaving it), then serves them:
// an HTTP answer by the operation of the path (and the RPC's id), a socket answer by the
// envelope's operation (and the RPC's id) with the envelope's own "Cid" put in.
//   bench_reference_server --upstream 127.0.0.1:7350 [--port 0] [--threads 4]
// Prints "listening on 127.0.0.1:PORT" once it serves (scripts/run-load-bench.sh runs it).
#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/signal_set.hpp>
#include <nlohmann/json.hpp>

#include "Platform/Http/Http.h"
#include "Platform/Net/Detail/Beast.h"

namespace {

using namespace gorvane::net::detail;
using Json = nlohmann::json;

// Works in two phases. TakeAnswers first plays one player's calls against the upstream server with
// blocking I/O and stores each answer under a key. Then AcceptNext makes a Connection for each
// client, which answers HTTP requests from the stored map and hands its stream to a Socket when a
// client asks for a WebSocket. HttpKey and SocketKey build the keys in both phases, so a change to
// them applies to storing and looking up alike. The answers are not changed once serving starts,
// so the threads share them without a lock.
constexpr const char* kServerKey = "gorvanekey";

// The answers, by key: "http:<operation>[:<rpc id>]" or "socket:<operation>[:<rpc id>]". A socket
// answer is kept as the text before and after its Cid's value.
struct Answers {
    std::map<std::string, std::string> http;
    std::map<std::string, std::pair<std::string, std::string>> socket;
};

// The value of `"name":"..."` in `text` (a plain scan: the load's envelopes have no escapes).
std::string TextMember(const std::string& text, const std::string& name) {
    // The quotes are part of the search text, so "Id" does not match inside "Cid" or "MatchId".
    // The first match counts, there must be no blank after the colon, and a missing or
    // unterminated value gives an empty string.
    const std::string key = "\"" + name + "\":\"";
    const auto start = text.find(key);
    if (start == std::string::npos)
        return "";
    const auto from = start + key.size();
    const auto end = text.find('"', from);
    return end == std::string::npos ? "" : text.substr(from, end - from);
}

// "/v1/request/account.get" gives "http:account.get". For a path ending in "/rpc" the body's Id is
// added, as in "http:rpc:createMatchWithNpcRpc", because the path alone does not tell the RPCs
// apart.
std::string HttpKey(const std::string& target, const std::string& body) {
    std::string op = target.substr(target.rfind('/') + 1);
    if (op == "rpc")
        op += ":" + TextMember(body, "Id");
    return "http:" + op;
}

// Leaves out the Cid and the match id, so a join envelope finds the stored join answer whichever
// match it names.
std::string SocketKey(const std::string& envelope) {
    std::string op = TextMember(envelope, "Op");
    if (op == "rpc")
        op += ":" + TextMember(envelope, "Id");
    return "socket:" + op;
}

// ---- taking the answers from the game server --------------------------------------------------

std::string Post(const tcp::endpoint& upstream, const std::string& op,
                 const std::string& authorization, const std::string& body) {
    // Each call opens its own connection and uses only blocking operations, so the context never
    // has to be run. A network error or a status other than 200 throws, which main reports before
    // it ends.
    asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(upstream);
    bhttp::request<bhttp::string_body> request{bhttp::verb::post, "/v1/request/" + op, 11};
    request.set(bhttp::field::host, "127.0.0.1");
    request.set(bhttp::field::authorization, authorization);
    request.set(bhttp::field::content_type, "application/json");
    request.body() = body;
    // Sets the Content-Length from the body, so it has to come after the body is filled in.
    request.prepare_payload();
    bhttp::write(socket, request);
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> response;
    bhttp::read(socket, buffer, response);
    if (response.result_int() != 200)
        throw std::runtime_error(op + " answered " + std::to_string(response.result_int()));
    return response.body();
}

Answers TakeAnswers(const tcp::endpoint& upstream) {
    Answers answers;
    // The process id is part of the device name, so two of these servers running at once sign in
    // as different devices.
    const std::string device = "reference-" + std::to_string(::getpid());
    const std::string signIn = Json{{"Id", device}, {"Username", ""}, {"Create", true}}.dump();
    // This key is written out by hand and must equal what HttpKey returns for
    // "/v1/request/authenticate.device".
    answers.http["http:authenticate.device"] = Post(
        upstream, "authenticate.device", gorvane::http::BasicAuthorization(kServerKey, ""), signIn);
    // The following calls need the token from this answer, so the sign-in has to come first.
    const std::string bearer =
        "Bearer " +
        Json::parse(answers.http["http:authenticate.device"]).at("Token").get<std::string>();
    answers.http["http:account.get"] = Post(upstream, "account.get", bearer, "{}");

    asio::io_context ioc;
    websocket::stream<tcp::socket> ws(ioc);
    ws.next_layer().connect(upstream);
    // Must be set before the handshake, whose request carries the header.
    ws.set_option(websocket::stream_base::decorator(
        [bearer](websocket::request_type& r) { r.set(bhttp::field::authorization, bearer); }));
    ws.handshake("127.0.0.1", "/v1/socket?lang=en&status=false");
    int cid = 0;
    // Sends one envelope and keeps the answer that carries its Cid (pushes are skipped).
    auto ask = [&](const std::string& op, const Json& body) {
        const std::string id = std::to_string(++cid);
        const std::string envelope = Json{{"Cid", id}, {"Op", op}, {"Body", body}}.dump();
        ws.write(asio::buffer(envelope));
        for (;;) {
            // A fresh buffer for each read, so the text holds exactly one message.
            beast::flat_buffer buffer;
            ws.read(buffer);
            const std::string answer = beast::buffers_to_string(buffer.data());
            if (TextMember(answer, "Cid") != id)
                continue;
            const std::string marker = "\"Cid\":\"" + id + "\"";
            const auto at = answer.find(marker);
            // Cuts the answer around the Cid's value; 7 is the length of "Cid":" with its quotes.
            // For {"Cid":"3","Op":"rpc"} the parts are {"Cid":" and ","Op":"rpc"}, so any other
            // Cid fits between them. The marker is known to be present, because TextMember has
            // just found this Cid.
            answers.socket[SocketKey(envelope)] = {answer.substr(0, at + 7),
                                                   answer.substr(at + marker.size() - 1)};
            return answer;
        }
    };
    ask("rpc", {{"Id", "userEnterOnlineStatusRpc"}, {"Payload", nullptr}});
    ask("rpc", {{"Id", "getMatchmakingPropertiesRpc"}, {"Payload", nullptr}});
    // The same text is sent as the body and used to build the key, so the answer is stored under
    // the RPC's own Id.
    const std::string create =
        Json{{"Id", "createMatchWithNpcRpc"}, {"Payload", R"({"IsTraining":true})"}}.dump();
    answers.http[HttpKey("/v1/request/rpc", create)] = Post(upstream, "rpc", bearer, create);
    // The payload is the id of the match just created, which joining and then leaving it need.
    const std::string matchId =
        Json::parse(answers.http[HttpKey("/v1/request/rpc", create)]).at("Payload");
    ask("match.join", {{"MatchId", matchId}, {"Metadata", Json::object()}});
    ask("match.leave", {{"MatchId", matchId}});
    ws.close(websocket::close_code::normal);
    return answers;
}

// ---- serving them ------------------------------------------------------------------------------

class Socket : public std::enable_shared_from_this<Socket> {
public:
    // Takes over the stream of a Connection, along with the strand its handlers run on.
    Socket(beast::tcp_stream stream, std::shared_ptr<const Answers> answers)
        : _ws(std::move(stream)), _answers(std::move(answers)) {}

    void Start(bhttp::request<bhttp::string_body> request) {
        // Turns off the TCP stream's own deadline, since the WebSocket layer has the timeouts set
        // on the next line.
        beast::get_lowest_layer(_ws).expires_never();
        _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        auto self = shared_from_this();
        // The upgrade request has already been read by the Connection, so it is passed in here
        // instead of being read from the stream.
        _ws.async_accept(request, [self](beast::error_code ec) {
            if (!ec)
                self->Read();
        });
    }

private:
    // Handles one message at a time: read, look up, write, and read again only when the write is
    // done. So _buffer and _out are never used by two operations at once.
    void Read() {
        auto self = shared_from_this();
        _ws.async_read(_buffer, [self](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            const std::string envelope = beast::buffers_to_string(self->_buffer.data());
            self->_buffer.consume(self->_buffer.size());
            const auto found = self->_answers->socket.find(SocketKey(envelope));
            // An envelope without a stored answer gets no reply, but the socket stays open and
            // reads on.
            if (found == self->_answers->socket.end()) {
                self->Read();
                return;
            }
            // Kept in a member because async_write does not copy the bytes; they must stay in
            // place until its handler runs.
            self->_out = found->second.first + TextMember(envelope, "Cid") + found->second.second;
            self->_ws.text(true);
            self->_ws.async_write(asio::buffer(self->_out),
                                  [self](beast::error_code written, std::size_t) {
                                      if (!written)
                                          self->Read();
                                  });
        });
    }

    websocket::stream<beast::tcp_stream> _ws;
    std::shared_ptr<const Answers> _answers;
    beast::flat_buffer _buffer;
    std::string _out;
};

// One HTTP connection, kept alive by the shared_ptr in its pending handler. When a handler returns
// without starting another operation, the object is destroyed and a stream it still owns is
// closed.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, std::shared_ptr<const Answers> answers)
        : _stream(std::move(socket)), _answers(std::move(answers)) {}

    void Read() {
        // Beast needs an empty message for each read. _buffer is kept, because it may already hold
        // the start of the next request.
        _request = {};
        auto self = shared_from_this();
        bhttp::async_read(_stream, _buffer, _request, [self](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            if (websocket::is_upgrade(self->_request)) {
                // The stream moves to the Socket, so this Connection must not use it again and
                // returns without another read.
                std::make_shared<Socket>(std::move(self->_stream), self->_answers)
                    ->Start(std::move(self->_request));
                return;
            }
            self->Answer();
        });
    }

private:
    void Answer() {
        const auto found =
            _answers->http.find(HttpKey(std::string(_request.target()), _request.body()));
        // A request with no stored answer gets 404 with an empty JSON object as its body.
        _response = {found == _answers->http.end() ? bhttp::status::not_found : bhttp::status::ok,
                     _request.version()};
        _response.set(bhttp::field::content_type, "application/json");
        // Follows the client's wish, which the write handler checks to decide whether to read
        // another request.
        _response.keep_alive(_request.keep_alive());
        _response.body() = found == _answers->http.end() ? "{}" : found->second;
        _response.prepare_payload();
        auto self = shared_from_this();
        bhttp::async_write(_stream, _response, [self](beast::error_code ec, std::size_t) {
            if (!ec && self->_response.keep_alive())
                self->Read();
        });
    }

    beast::tcp_stream _stream;
    std::shared_ptr<const Answers> _answers;
    beast::flat_buffer _buffer;
    bhttp::request<bhttp::string_body> _request;
    bhttp::response<bhttp::string_body> _response;
};

// Accepts one connection and then calls itself again. Each connection gets a new strand, so its
// handlers never overlap although several threads run the context. The acceptor and the context
// are held by reference and must outlive the pending accept. A failed accept does not end the
// loop; only an aborted one does.
void AcceptNext(tcp::acceptor& acceptor, asio::io_context& ioc,
                const std::shared_ptr<const Answers>& answers) {
    acceptor.async_accept(asio::make_strand(ioc),
                          [&acceptor, &ioc, answers](beast::error_code ec, tcp::socket socket) {
                              if (!ec)
                                  std::make_shared<Connection>(std::move(socket), answers)->Read();
                              if (ec != asio::error::operation_aborted)
                                  AcceptNext(acceptor, ioc, answers);
                          });
}

// The address must be numeric, since make_address does not resolve host names. It throws on bad
// text, and main calls it inside the try block that prints the error.
tcp::endpoint ParseEndpoint(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos)
        throw std::invalid_argument("not HOST:PORT: " + text);
    return {asio::ip::make_address(text.substr(0, colon)),
            static_cast<unsigned short>(std::stoi(text.substr(colon + 1)))};
}

}  // namespace

int main(int argc, char** argv) {
    std::string upstream;
    unsigned short port = 0;
    int threads = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--upstream")
            upstream = argv[i + 1];
        else if (option == "--port")
            port = static_cast<unsigned short>(std::stoi(argv[i + 1]));
        else if (option == "--threads")
            threads = std::max(1, std::stoi(argv[i + 1]));
    }
    if (upstream.empty()) {
        std::cerr
            << "usage: bench_reference_server --upstream HOST:PORT [--port N] [--threads N]\n";
        return 2;
    }
    std::shared_ptr<const Answers> answers;
    try {
        answers = std::make_shared<const Answers>(TakeAnswers(ParseEndpoint(upstream)));
    } catch (const std::exception& e) {
        std::cerr << "bench_reference_server: the answers cannot be taken: " << e.what() << "\n";
        return 1;
    }
    // A write to a connection the client has closed then returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    asio::io_context ioc(threads);
    // With port 0 the system picks a free port, so the line printed below asks the acceptor for
    // the real one. The acceptor is listening from here on, and early clients wait in its queue
    // until the threads start.
    tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), port});
    // Has to be pending before the threads start, since run returns at once when there is no work.
    AcceptNext(acceptor, ioc, answers);
    asio::signal_set signals(ioc, SIGINT, SIGTERM);
    // Stopping the context makes run return in each thread, which lets the joins below finish.
    signals.async_wait([&](beast::error_code, int) { ioc.stop(); });
    std::cout << "listening on 127.0.0.1:" << acceptor.local_endpoint().port() << std::endl;
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&ioc] { ioc.run(); });
    for (auto& thread : pool)
        thread.join();
    return 0;
}
