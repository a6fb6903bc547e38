#pragma once

#include <cstddef>
#include <orvane/platform/http/HttpOutcome.h>
#include <orvane/rpc/ServerInfo.h>
#include <string>
#include <xmlrpc-c/base.h>

namespace orvane {

// Largest response body a call accepts; xmlrpc-c's own XML size limit is
// raised to the same value when the transport starts.
inline constexpr std::size_t kMaxResponseSize = platform::http::kMaxBodySize;

// One-time start of the transport for the whole process; later calls do
// nothing. The name and version are not used: every request identifies
// itself as "XMLRPClib".
void startTransport(int flags, const char* applicationName, const char* applicationVersion);

// Posts methodName(params) to the server and waits for the whole answer.
// Returns the result value (a new reference the caller releases) or null
// with a fault in env:
//   -500 "Could not start POST request"  no connection, the request could
//        not be sent, or no complete response header arrived in time
//        (a reset or abort while sending counts as sent: the answer is
//        still read);
//   -504 "HTTP error #<code> occurred\n<status text>"  any status but 200;
//   -504 "InternetReadFile returned no data"  the body ended early, was
//        reset or stalled;
//   -504 on a Content-Length that is not plain digits or above the cap;
//   xmlrpc-c's parse fault code (-503) for an answer with a
//        Transfer-Encoding (chunked), which is not decoded;
//   the server's faultCode and faultString for a fault response;
//   xmlrpc-c's fault for a call it cannot serialise;
//   -503 for an answer that cannot be read: not well-formed XML in UTF-8,
//        no methodResponse of one result or fault, a value that is no
//        value of its type (xmlrpc-c's texts), nesting deeper than 1024
//        elements.
// Characters above U+FFFF in the answer reach the caller in the carried
// form of orvane/model/WireText.h.
// Safe to call from several threads at once. Connections are kept for the
// next call to the same host and port (a few per server, shared by the
// threads, never across fork()) unless the answer says "Connection: close"
// or is HTTP/1.0; while a call runs, its connection is its own. A kept
// connection that the server closed or reset before any byte of the
// answer came is given up and the request sent once more on a new one.
xmlrpc_value* callServer(xmlrpc_env* env, const ServerInfo* info, const char* methodName,
                         xmlrpc_value* params);

// callServer in two steps, for a caller that reads one answer while its
// next call runs: the answer's body as it came (false, with the fault in
// env, where callServer fails before it has the body), then the value
// callServer would answer for that body (null with the fault in env).
bool exchangeWithServer(xmlrpc_env* env, const ServerInfo* info, const char* methodName,
                        xmlrpc_value* params, std::string& body);
xmlrpc_value* readServerAnswer(xmlrpc_env* env, const std::string& body);
// As readServerAnswer, but the array of nouns under the member list of the
// struct under the result's member wrapper is read into packed nouns where
// it can be: that member then holds a C pointer value to them.
xmlrpc_value* readServerAnswerPacking(xmlrpc_env* env, const std::string& body,
                                      const std::string& wrapper, const std::string& list);

// The time-outs every later call uses (connect 5 s, send 30 s, first byte
// of the answer 120 s, pause within the answer 30 s, the whole call 300 s
// unless changed). A call that runs out of its total time fails like one
// whose phase timed out: -500 before the answer's header is in, -504 after.
void setTransportTimeouts(const platform::http::Timeouts& timeouts);
platform::http::Timeouts transportTimeouts();

} // namespace orvane
