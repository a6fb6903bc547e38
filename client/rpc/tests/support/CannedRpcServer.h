#pragma once

// An XML-RPC server on 127.0.0.1 and a free port, and on the data server's
// socket for that port (LoopbackListener), for tests that need
// answers the stand-in never gives: it answers the n-th request with the
// n-th canned value (the last one again once they run out) and records
// every request body. Every wait has a deadline.

#include "LoopbackSockets.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

class CannedRpcServer {
public:
    // Each answer is the XML of one value, e.g. "<string>x</string>", or
    // kNoAnswer: the request is read and its connection held open, never
    // answered, until the server goes.
    static constexpr const char* kNoAnswer = "";
    explicit CannedRpcServer(std::vector<std::string> answers);
    ~CannedRpcServer();
    CannedRpcServer(const CannedRpcServer&) = delete;
    CannedRpcServer& operator=(const CannedRpcServer&) = delete;

    std::string url() const;
    // The request bodies received so far.
    std::vector<std::string> requests();

    // The answer of a correct liveness echo.
    static std::string echoAnswer();
    // {"success": value}
    static std::string success(const std::string& value);
    // {"fault": fault}
    static std::string fault(const std::string& faultStruct);
    // A struct of the given "<member>..." texts.
    static std::string strct(const std::string& members);
    static std::string member(const std::string& name, const std::string& value);

private:
    void serve();
    bool answerOne(int fd, const std::string& answer);

    std::vector<std::string> answers_;
    platform::http::testing::LoopbackListener listener_;
    int stopFds_[2] = {-1, -1};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> unanswered_; // connections held open
    std::thread thread_;
};

} // namespace orvane::testing
