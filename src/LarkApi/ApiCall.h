#pragma once

#include <string_view>

#include "LarkApi/ApiLog.h"
#include "LarkApi/BinStr.h"
#include "LarkApi/Messages.h"
#include "Util/ErrorTrace.h"
#include "Util/InputHint.h"
#include "lark/algorithms.h"
#include "lark/status.h"

namespace Halyard {

/// A message of the API. It stands for the status's standard text (see statusText) unless it is given another.
///
/// A given text may carry what others wrote, a name or a URL or an answer, and its control characters are written
/// out (escapeControls) before it is stored or logged. Only a text that is escaped already, a stored message or lines
/// of them that the library joins with its own CR LF, is taken as it is.
class Message {
public:
    Message() = default;
    template <class Text>
    requires std::convertible_to<const Text&, ByteView> Message(const Text& text)
        : m_text(ByteView(text).text()), m_given(true) {}

    /// A text that holds no control character but the library's own line breaks: a stored message (the handle's
    /// pszLastMsg), or lines of escaped texts.
    static Message escaped(ByteView text) {
        Message message(text);
        message.m_escaped = true;
        return message;
    }

    std::string_view textFor(int status) const;
    bool isEscaped() const { return m_escaped; }

private:
    std::string_view m_text;
    bool m_given = false;
    bool m_escaped = false;
};

/// One export under way: its handle and its name. Everything below the exports that can fail or log takes one.
///
/// Each fail function stores a status and the message "[name] text" in the handle, logs that at ERROR and returns the
/// status. No message is ever used as a format.
class ApiCall {
public:
    /// Without a name, messages are stored bare.
    ApiCall(LarkApiContext& context, const char* name) : ctx(context), m_name(name) {}

    const char* name() const { return m_name; }
    /// The same handle under another name, for a step that reports as itself.
    ApiCall as(const char* name) const { return {ctx, name}; }
    /// The same call for a step whose messages are stored bare, though its log lines carry the name.
    ApiCall unprefixed() const {
        ApiCall step = *this;
        step.m_prefixed = false;
        return step;
    }

    int fail(int status, Message message = {}, Site site = {});
    /// Appends a space, msg::kCoreCauseTag and the error chain of the object that failed.
    int failCore(int status, Cause cause, Site site = {}) { return failCore(status, {}, cause, site); }
    int failCore(int status, Message message, Cause cause, Site site = {});
    /// These append what the LDAP library, a loaded module or the identity service said. The last two are
    /// stored, but not logged.
    int failLdap(int status, Message message, u32 code, ByteView text, Site site = {});
    int failModule(int status, Message message, const char* function, u32 code, ByteView text);
    int failIvs(int status, Message message, int code, ByteView text);

    /// LARK_ERR_BAD_ARGUMENT: with a request for what is missing or wrong, or for a null output.
    int badArgument(Message message, Site site = {}) { return fail(LARK_ERR_BAD_ARGUMENT, message, site); }
    int nullPointer(const char* parameter, Site site = {});

    /// The success of an export that found no work, which logs no finish.
    int nothingToDo() {
        m_idle = true;
        return LARK_OK;
    }

    /// Stores a status and a finished message without logging; and forgets them, after a failure that was got over.
    /// The message is one that compose gave, or a copy of a stored one.
    void setLastError(int status, ByteView message);
    void clearLastError();

    /// Gives a result to the caller's string; pass an rvalue to spare the copy. A null `out` fails with
    /// "LARK_BINSTR_SetData : <parameter>". With a label, the result is logged at INFO through logData: its length,
    /// and its bytes only when they are known to be public.
    int deliver(ByteString bytes, LarkBinStr* out, const char* parameter, const char* label = nullptr, Site site = {});
    /// The same for a result that is public by what it is (LogLine::dumpPublic), which is dumped at INFO.
    int deliverPublic(ByteString bytes, LarkBinStr* out, const char* parameter, const char* label, Site site = {});
    int deliverPublic(ByteView bytes, LarkBinStr* out, const char* parameter, const char* label, Site site = {}) {
        return deliverPublic(ByteString(bytes), out, parameter, label, site);
    }
    int deliver(ByteView bytes, LarkBinStr* out, const char* parameter, const char* label = nullptr, Site site = {}) {
        return deliver(ByteString(bytes), out, parameter, label, site);
    }
    /// Copies a text and its NUL into a buffer of `size` bytes, or fails with LARK_ERR_BUFFER_TOO_SMALL and writes
    /// nothing.
    int deliverText(ByteView text, int size, char* out, const char* parameter, Site site = {});

    int bufferTooSmall(const char* parameter, size_t needed, Site site = {});

    /// A line of the handle's log: `logData(call.info(), "(IN) Cert", cert)`.
    LogLine log(LogLevel level, Site site = {}) const {
        return isEnabled(level, ctx.ucLogLevel) ? openApiLogLine(ctx, level, m_name, site) : LogLine();
    }
    LogLine debug(Site site = {}) const { return log(LogLevel::Debug, site); }
    LogLine info(Site site = {}) const { return log(LogLevel::Info, site); }
    LogLine exam(Site site = {}) const { return log(LogLevel::Exam, site); }

    /// The steps of runExport.
    void start(Site site = {}) const { debug(site).print("<< START..."); }
    void finish(Site site = {}) const {
        if (!m_idle) debug(site).print("FINISH... >>");
    }
    int failFromException(Site site) noexcept;

    LarkApiContext& ctx;

private:
    ByteString compose(int status, Message message, ByteView detail) const;
    int report(int status, Message message, ByteView detail, Site site);

    const char* m_name;
    bool m_prefixed = true;
    bool m_idle = false;
};

/// For bytes that had to be DER: when they are PEM text (RFC 7468) instead, a text that says so and names
/// LARK_PEM_Decode, which turns one into the other; else `otherwise`.
Message derExpected(ByteView given, Message otherwise = {});

/// While the outermost of them lives, every answer of a directory that the handle keeps, HTTP or LDAP, counts against
/// one MAX_ANSWER_MB, and no fetch may take more than is left (getMaxAnswer): one call of an export (a verification,
/// its CRLs and its issuers' searches, a CRL check with its issuer's, one climb to a root) holds at most that much of
/// its answers, however many it asks for. When nothing is left, a fetch is refused any value at all: a spent budget is
/// never "no limit". The configuration is read when the first fetch asks, so a call that fetches nothing pays nothing.
class SharedAnswerBudget {
public:
    explicit SharedAnswerBudget(LarkApiContext& ctx);
    SharedAnswerBudget(const SharedAnswerBudget&) = delete;
    SharedAnswerBudget& operator=(const SharedAnswerBudget&) = delete;
    ~SharedAnswerBudget();

private:
    LarkApiContext& m_ctx;
    bool m_outermost;
};

/// The frame of every export that takes a handle. It tests the handle, clears the last error, logs the start, runs
/// `body(call)` and logs the finish if that returned 0. No exception gets past it. All the answers of directories that
/// the call keeps share one SharedAnswerBudget.
template <class Body>
int runExport(LarkApiContext* ctx, const char* name, const Body& body, Site site = {}) noexcept {
    if (!ctx) return LARK_ERR_NULL_HANDLE;
    const SharedAnswerBudget answers(*ctx);
    // The caller's inputs are theirs only while the export runs: no later decoder may take freed bytes for them.
    const struct InputsForgotten {
        ~InputsForgotten() { clearInputHint(); }
    } forgotten;
    const HandleLogScope log(ctx->szProcessLogPath.empty() ? 0 : ctx->ucLogLevel, ctx->szProcessLogPath);
    ApiCall call(*ctx, name);
    try {
        call.clearLastError();
        clearInputHint();
        call.start(site);
        const int status = body(call);
        if (status == LARK_OK) call.finish(site);
        return status;
    } catch (...) {
        return call.failFromException(site);
    }
}

}  // namespace Halyard
