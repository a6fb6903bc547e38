#include "AnswerReader.h"
#include "BasicPlane.h"
#include "StatusLine.h"
#include "orvane/model/WireText.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <orvane/platform/http/HttpConnection.h>
#include <orvane/platform/http/HttpConnectionPool.h>
#include <orvane/platform/http/HttpRequest.h>
#include <orvane/rpc/RpcTransport.h>
#include <string_view>

namespace orvane {
namespace {

namespace http = platform::http;

constexpr const char* kCouldNotStart = "Could not start POST request";
constexpr const char* kNoData = "InternetReadFile returned no data";
// Formatted fault texts are cut to this many characters.
constexpr std::size_t kMaxFormattedFault = 255;
// Answers nest a few dozen elements deep; the reader and xmlrpc-c's values
// (freed recursively) would overflow the stack on a far deeper one.
constexpr int kMaxAnswerDepth = 1024;

struct TransportState {
    std::once_flag started;
    int startFlags = 0; // kept as given; nothing reads it
    std::mutex mutex;
    http::Timeouts timeouts;
};

TransportState& state() {
    static TransportState instance;
    return instance;
}

// xmlrpc-c's limit must be up before any answer is parsed, so a call that
// comes before the start does the start itself.
void startOnce(int flags) {
    TransportState& s = state();
    std::call_once(s.started, [&] {
        s.startFlags = flags;
        xmlrpc_limit_set(XMLRPC_XML_SIZE_LIMIT_ID, kMaxResponseSize);
    });
}

struct MemBlockFree {
    void operator()(xmlrpc_mem_block* block) const { xmlrpc_mem_block_free(block); }
};
using MemBlock = std::unique_ptr<xmlrpc_mem_block, MemBlockFree>;

std::string serialiseCall(xmlrpc_env* env, const char* methodName, xmlrpc_value* params) {
    MemBlock block(xmlrpc_mem_block_new(env, 0));
    if (env->fault_occurred) {
        return {};
    }
    xmlrpc_serialize_call(env, block.get(), methodName, params);
    if (env->fault_occurred) {
        return {};
    }
    // The values hold characters above U+FFFF in carried form; the server
    // gets them as they are.
    return restoreCarriedUtf8(
        std::string_view(static_cast<const char*>(xmlrpc_mem_block_contents(block.get())),
                         xmlrpc_mem_block_size(block.get())));
}

std::string postRequest(const ServerInfo& info, std::string body) {
    http::HttpRequest request;
    request.method = "POST";
    request.host = info.host;
    request.port = info.port;
    request.target = info.path;
    request.userAgent = "XMLRPClib";
    request.contentType = "text/xml";
    request.body = std::move(body);
    request.keepConnection = true;
    return request.bytes().value_or(std::string());
}

void setHttpErrorFault(xmlrpc_env* env, int statusCode, const std::string& statusText) {
    char text[kMaxFormattedFault + 1];
    std::snprintf(text, sizeof text, "HTTP error #%d occurred\n%s", statusCode, statusText.c_str());
    xmlrpc_env_set_fault(env, XMLRPC_NETWORK_ERROR, text);
}

void setBodyFault(xmlrpc_env* env, const http::Outcome& outcome) {
    switch (outcome.failure) {
    case http::Failure::badContentLength:
        xmlrpc_env_set_fault(env, XMLRPC_NETWORK_ERROR, "Invalid Content-Length in HTTP response");
        return;
    case http::Failure::tooLarge:
        xmlrpc_env_set_fault_formatted(env, XMLRPC_NETWORK_ERROR,
                                       "HTTP response larger than %zu bytes", kMaxResponseSize);
        return;
    case http::Failure::transferCoding:
        // Without a length the body would have been read as empty, which
        // is a document that does not parse: the same fault, said plainly.
        xmlrpc_env_set_fault(env, XMLRPC_PARSE_ERROR,
                             "HTTP response with a Transfer-Encoding is not supported");
        return;
    default:
        xmlrpc_env_set_fault(env, XMLRPC_NETWORK_ERROR, kNoData);
    }
}

http::HttpConnectionPool& connectionPool() {
    static http::HttpConnectionPool pool;
    return pool;
}

// Sends the request and reads the answer's header: the outcome of the
// first phase that failed, or of the header.
http::Outcome sendAndReadHeader(http::HttpConnection& connection, const std::string& request) {
    const http::Outcome sent = connection.send(request);
    // A server may answer and drop the connection before it has read the
    // whole request; its answer is still there to read.
    const bool sendCounts =
        sent.ok() || (sent.phase == http::Phase::send && sent.failure == http::Failure::reset);
    if (!sendCounts) {
        return sent;
    }
    return connection.receiveHeader();
}

// The connection whose answer header is in, or nullptr. A kept connection
// is tried first; one that the server closed or reset before any byte of
// the answer came (it had been idle too long for the server) gets the
// request once more on a new connection. Anything else fails as on a new
// connection.
std::unique_ptr<http::HttpConnection> answeredConnection(const ServerInfo& info,
                                                         const std::string& request) {
    const http::Timeouts timeouts = transportTimeouts();
    if (auto kept = connectionPool().take(info.host, info.port, timeouts)) {
        const http::Outcome answered = sendAndReadHeader(*kept, request);
        if (answered.ok()) {
            return kept;
        }
        const bool dropped =
            answered.failure == http::Failure::closed || answered.failure == http::Failure::reset;
        if (!dropped || kept->answerBegun()) {
            return nullptr;
        }
    }
    auto fresh = std::make_unique<http::HttpConnection>(timeouts, kMaxResponseSize);
    if (!fresh->openServer(info.host, info.port).ok() || !sendAndReadHeader(*fresh, request).ok()) {
        return nullptr;
    }
    return fresh;
}

// The connection part of a call: the answer's body in body, or a fault in
// env. The connection is kept for the next call when the answer allows it.
void exchange(xmlrpc_env* env, const ServerInfo& info, const std::string& request,
              std::string& body) {
    body.clear();
    auto connection = request.empty() ? nullptr : answeredConnection(info, request);
    if (!connection) {
        xmlrpc_env_set_fault(env, XMLRPC_INTERNAL_ERROR, kCouldNotStart);
        return;
    }

    int statusCode = 0;
    std::string statusText;
    const std::string& rawHeader = connection->rawHeader();
    parseStatusLine(rawHeader.data(), rawHeader.size(), statusText, statusCode);
    if (statusCode != 200) {
        setHttpErrorFault(env, statusCode, statusText);
        return;
    }

    const http::Outcome received = connection->receiveBody(body);
    if (!received.ok()) {
        setBodyFault(env, received);
        return;
    }
    connectionPool().keep(info.host, info.port, std::move(connection));
}

// The parser's own word for bytes that are no UTF-8 is "invalid token";
// an answer that failed to parse because of them says so plainly.
void setMalformedUtf8Fault(xmlrpc_env* env, const std::string& body) {
    const auto at = firstMalformedUtf8(body);
    if (!at) {
        return;
    }
    xmlrpc_env_clean(env);
    xmlrpc_env_init(env);
    xmlrpc_env_set_fault_formatted(env, XMLRPC_PARSE_ERROR,
                                   "response is not valid UTF-8: byte 0x%02X at offset %zu",
                                   static_cast<unsigned char>(body[*at]), *at);
}

// The reader holds the answer to kMaxAnswerDepth itself, words the faults
// of 8-byte integers and carries characters above U+FFFF, so nothing is
// checked or changed before it.
xmlrpc_value* parseAnswer(xmlrpc_env* env, const std::string& body,
                          const std::string* wrapper = nullptr, const std::string* list = nullptr) {
    AnswerReader reader(body, kMaxAnswerDepth);
    if (wrapper != nullptr && list != nullptr) {
        reader.packNouns(*wrapper, *list);
    }
    xmlrpc_value* result = reader.read(env);
    if (env->fault_occurred) {
        setMalformedUtf8Fault(env, body);
        return nullptr;
    }
    if (const auto& fault = reader.serverFault()) {
        // Kept in carried form: xmlrpc-c's values hold no character above
        // U+FFFF, in a fault text neither.
        xmlrpc_env_set_fault(env, fault->code, fault->text.c_str());
        return nullptr;
    }
    return result;
}

void exchangeCall(xmlrpc_env* env, const ServerInfo& info, const char* methodName,
                  xmlrpc_value* params, std::string& body) {
    const std::string request = postRequest(info, serialiseCall(env, methodName, params));
    if (env->fault_occurred) {
        return;
    }
    exchange(env, info, request, body);
}

bool checkCall(xmlrpc_env* env, const ServerInfo* info, const char* methodName,
               xmlrpc_value* params) {
    if (info == nullptr || methodName == nullptr || params == nullptr) {
        xmlrpc_env_set_fault(env, XMLRPC_INTERNAL_ERROR,
                             "callServer needs a server record, a method name and parameters");
        return false;
    }
    startOnce(0);
    return true;
}

void setOutOfMemory(xmlrpc_env* env) {
    if (!env->fault_occurred) {
        xmlrpc_env_set_fault(env, XMLRPC_INTERNAL_ERROR, "Out of memory");
    }
}

} // namespace

void startTransport(int flags, const char* /*applicationName*/,
                    const char* /*applicationVersion*/) {
    startOnce(flags);
}

xmlrpc_value* callServer(xmlrpc_env* env, const ServerInfo* info, const char* methodName,
                         xmlrpc_value* params) {
    // A thread that fetches a long legend reads hundreds of answers of a few
    // hundred kilobytes: its answers share one buffer, which keeps its room.
    thread_local std::string body;
    if (!exchangeWithServer(env, info, methodName, params, body)) {
        return nullptr;
    }
    return readServerAnswer(env, body);
}

bool exchangeWithServer(xmlrpc_env* env, const ServerInfo* info, const char* methodName,
                        xmlrpc_value* params, std::string& body) {
    body.clear();
    if (!checkCall(env, info, methodName, params)) {
        return false;
    }
    try {
        exchangeCall(env, *info, methodName, params, body);
    } catch (const std::bad_alloc&) {
        setOutOfMemory(env);
    }
    return !env->fault_occurred;
}

xmlrpc_value* readServerAnswer(xmlrpc_env* env, const std::string& body) {
    try {
        return parseAnswer(env, body);
    } catch (const std::bad_alloc&) {
        setOutOfMemory(env);
        return nullptr;
    }
}

xmlrpc_value* readServerAnswerPacking(xmlrpc_env* env, const std::string& body,
                                      const std::string& wrapper, const std::string& list) {
    try {
        return parseAnswer(env, body, &wrapper, &list);
    } catch (const std::bad_alloc&) {
        setOutOfMemory(env);
        return nullptr;
    }
}

void setTransportTimeouts(const http::Timeouts& timeouts) {
    std::lock_guard lock(state().mutex);
    state().timeouts = timeouts;
}

http::Timeouts transportTimeouts() {
    std::lock_guard lock(state().mutex);
    return state().timeouts;
}

} // namespace orvane
