// Handles in threads of their own on one SoftHSM token. Under ThreadSanitizer (the preset tsan) this shows that they
// share the module and its login without a race. Each round runs LARK_ENDURANCE_SECONDS seconds, else 2; the check
// under ThreadSanitizer gives each a minute.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Api.h"
#include "support/TestPki.h"
#include "support/peers/SoftHsm.h"

namespace Halyard::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kText[] = "signed by every thread";

std::chrono::seconds roundLength() {
    if (const char* seconds = std::getenv("LARK_ENDURANCE_SECONDS")) return std::chrono::seconds(std::atoi(seconds));
    return std::chrono::seconds(2);
}

/// What the workers found wrong, the first few in words.
class Findings {
public:
    void add(int worker, const char* step, int status, LarkApiContext* ctx) {
        const std::lock_guard lock(m_mutex);
        if (++m_count > 10) return;
        char message[2048] = {};
        LARK_API_GetErrInfo(ctx, sizeof message, message);
        m_texts +=
            "worker " + std::to_string(worker) + ", " + step + ": " + std::to_string(status) + ' ' + message + '\n';
    }
    int count() const { return m_count; }
    const std::string& texts() const { return m_texts; }

private:
    std::mutex m_mutex;
    std::atomic<int> m_count = 0;
    std::string m_texts;
};

/// One handle in its own thread. It logs in, then reads, signs and lets the token go in turn (closing its session,
/// listing the slots anew, unloading the module, finishing the handle), and opens and logs in again. After every step
/// its session and login have to be as it left them, whatever the others do meanwhile.
class Worker {
public:
    Worker(int index, ByteView keyId, Findings& findings) : m_index(index), m_keyId(keyId), m_findings(findings) {}

    void run(Clock::time_point end) {
        if (!start()) return;
        for (int step = m_index; Clock::now() < end; ++step) {
            const bool ok = act(step % 6) && expect("Sign", LARK_PKCS11_Sign(m_ctx, In(m_keyId), In(kText), m_out)) &&
                            expect("Verify", LARK_PKCS11_Verify(m_ctx, In(m_keyId), In(kText), m_out)) &&
                            expect("ReadCert", LARK_PKCS11_ReadCert(m_ctx, In(m_keyId), m_out));
            if (!ok) break;
            ++steps;
        }
        LARK_API_Finish(&m_ctx);
    }

    int steps = 0;

private:
    bool start() { return expect("API_Init", LARK_API_Init(&m_ctx, m_workDir.path().c_str())) && load() && open(); }
    bool load() { return expect("MEDIA_Load", LARK_MEDIA_Load(m_ctx, SoftHsm::kModule)); }
    bool open() { return expect("OpenSession", LARK_PKCS11_OpenSession(m_ctx, SoftHsm::kPin)); }

    bool act(int what) {
        switch (what) {
            case 0: {
                unsigned count = 0;
                if (!expect("GetCertCnt", LARK_PKCS11_GetCertCnt(m_ctx, &count))) return false;
                if (count != 1) m_findings.add(m_index, "GetCertCnt counts", static_cast<int>(count), m_ctx);
                return count == 1 && expect("ReadCert", LARK_PKCS11_ReadCert(m_ctx, In(m_keyId), m_out));
            }
            case 1: return expect("CloseSession", LARK_PKCS11_CloseSession(m_ctx)) && open();
            case 2: {
                unsigned slots[LARK_PKCS11_MAX_SLOTS];
                unsigned count = 0;
                return expect("GetSlotList", LARK_PKCS11_GetSlotList(m_ctx, slots, &count)) &&
                       expect("OpenSessionWithSlotID",
                              LARK_PKCS11_OpenSessionWithSlotID(m_ctx, slots[0], SoftHsm::kPin, 0));
            }
            case 3: return expect("MEDIA_Unload", LARK_MEDIA_Unload(m_ctx)) && load() && open();
            case 4: return expect("API_Finish", LARK_API_Finish(&m_ctx)) && start();
            default: return true;  // signs only
        }
    }

    bool expect(const char* step, int status) {
        if (status != LARK_OK) m_findings.add(m_index, step, status, m_ctx);
        return status == LARK_OK;
    }

    const int m_index;
    const ByteView m_keyId;
    Findings& m_findings;
    const TempDir m_workDir;
    LarkApiContext* m_ctx = nullptr;
    Out m_out;
};

// Two, four and eight handles, each in a thread of its own.
TEST(Endurance, EightThreadsAndFewerShareOneToken) {
    const SoftHsm hsm{SoftHsm::Token::Blank};
    Out keyId;
    {
        const Handle setup;
        ASSERT_EQ(LARK_MEDIA_Load(setup, SoftHsm::kModule), LARK_OK);
        ASSERT_EQ(LARK_PKCS11_InitToken(setup, SoftHsm::kSoPin, SoftHsm::kPin), LARK_OK) << setup.error();
        ASSERT_EQ(LARK_PKCS11_OpenSession(setup, SoftHsm::kPin), LARK_OK) << setup.error();
        ASSERT_EQ(LARK_PKCS11_WriteCertAndPriKey(setup, In(TestPki::bob().certificate), In(TestPki::bob().key)),
                  LARK_OK)
            << setup.error();
        unsigned type = 0;
        Out subject;
        ASSERT_EQ(LARK_PKCS11_GetCertInfo(setup, 0, &type, subject, keyId), LARK_OK);
    }
    for (const int count : {2, 4, 8}) {
        SCOPED_TRACE(testing::Message() << count << " handles");
        Findings findings;
        std::vector<std::unique_ptr<Worker>> workers;
        for (int index = 0; index < count; ++index)
            workers.push_back(std::make_unique<Worker>(index, keyId.view(), findings));
        const Clock::time_point end = Clock::now() + roundLength();
        {
            std::vector<std::jthread> threads;
            for (const auto& worker : workers) threads.emplace_back([&worker, end] { worker->run(end); });
        }
        EXPECT_EQ(findings.count(), 0) << findings.texts();
        for (const auto& worker : workers) EXPECT_GE(worker->steps, 6) << "every worker took each step";
    }
}

}  // namespace
}  // namespace Halyard::test
