#include <cstdlib>
#include <mutex>

#include "LarkApi/directory/HttpDirectory.h"
#include "support/TcpServer.h"

using namespace Halyard;

namespace {

/// Answers every request with the reply it was last given.
class Replayer {
public:
    int serve(ByteView reply) {
        const std::lock_guard lock(m_mutex);
        m_reply = reply;
        return m_server.port();
    }

private:
    void answer(test::Connection& client) {
        client.receiveUntil("\r\n\r\n");
        const std::lock_guard lock(m_mutex);
        client.send(m_reply);
    }

    std::mutex m_mutex;
    ByteString m_reply;
    test::TcpServer m_server{[this](test::Connection& client) { answer(client); }};
};

}  // namespace

// The input is all that a server sends before it hangs up: a header, and a body in DER, Base64 or PEM.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static Replayer server;
    const int port = server.serve({data, size});
    LarkApiContext context;
    for (const char* path : {"/", "/pem"}) {
        ByteString der;
        const int status =
            fetchByHttp({context, "Fuzzer"}, {.host = test::TcpServer::kHost, .port = port, .path = path}, der);
        if (status == 0 && (der.empty() || der[0] != 0x30 || der.size() > size)) std::abort();
    }
    return 0;
}
