/*
 * Turns the outcome of an export's steps into what its caller sees: a status and message kept in
 * the handle, and for most failures an ERROR line in its log. The fail variants differ in the
 * detail they append and whether they log; compose builds the text for all of them, and report
 * stores it before logging. The deliver functions hand results to the caller's string or buffer,
 * and a null string or short buffer goes through the same failure path.
 */
#include "LarkApi/ApiCall.h"

#include <utility>

#include "ASN1Pkix/x509/LoggedData.h"
#include "LarkApi/StatusText.h"
#include "Util/Format.h"
#include "Util/InputHint.h"
#include "Util/Log.h"
#include "Util/Text.h"

namespace Halyard {

// A given text that is empty stays empty, because m_given, not the length, decides whether the
// standard text steps in.
std::string_view Message::textFor(int status) const {
    return m_given ? m_text : statusText(status);
}

int ApiCall::fail(int status, Message message, Site site) {
    return report(status, message, {}, site);
}

// Uses the same hint text that compose looks for, so when a decoder has noted PEM input too, the
// stored message says it only once.
Message derExpected(ByteView given, Message otherwise) {
    return isPemText(given.text()) ? Message(inputHintText(InputHint::PemGiven)) : otherwise;
}

int ApiCall::failCore(int status, Message message, Cause cause, Site site) {
    return report(status, message, ByteString::concat({" ", msg::kCoreCauseTag, cause.text()}), site);
}

int ApiCall::failLdap(int status, Message message, u32 code, ByteView text, Site site) {
    // RFC 4511, 4.1.2: an LDAPString is UTF-8, where C1 characters are controls too.
    const std::string said = foreignText(text.text());
    return report(status, message, ByteString::concat({formatText(" <ldaplib> errcode=0x%x,msg=", code), said}), site);
}

int ApiCall::failModule(int status, Message message, const char* function, u32 code, ByteView text) {
    const std::string detail = formatText(" <dynamiclib> fnc=%s,errcode=0x%x,msg=", function, code);
    setLastError(status, compose(status, message, ByteString::concat({detail, text})));
    return status;
}

int ApiCall::failIvs(int status, Message message, int code, ByteView text) {
    const ByteString detail = ByteString::concat({formatText(" <ivs> respcode=%d,respdesc=", code), text});
    setLastError(status, compose(status, message, detail));
    return status;
}

int ApiCall::nullPointer(const char* parameter, Site site) {
    return badArgument(formatText(msg::kNullPointerFormat, parameter), site);
}

void ApiCall::setLastError(int status, ByteView message) {
    ctx.nLastError = status;
    ctx.pszLastMsg = message;
}

void ApiCall::clearLastError() {
    setLastError(LARK_OK, {});
}

int ApiCall::deliver(ByteString bytes, LarkBinStr* out, const char* parameter, const char* label, Site site) {
    if (!out) return badArgument(ByteString::concat({"LARK_BINSTR_SetData : ", parameter}), site);
    // This spends `bytes`, which is why the log line below reads the result back from `out`.
    moveInto(*out, std::move(bytes));
    // Not view(out): what is handed out is no input of the caller's, which a later decoder's hint may speak of.
    if (label) logData(info(site), label, ByteView(out->data, static_cast<size_t>(out->length)));
    return LARK_OK;
}

int ApiCall::deliverPublic(ByteString bytes, LarkBinStr* out, const char* parameter, const char* label, Site site) {
    if (!out) return badArgument(ByteString::concat({"LARK_BINSTR_SetData : ", parameter}), site);
    moveInto(*out, std::move(bytes));
    info(site).dumpPublic(label, ByteView(out->data, static_cast<size_t>(out->length)));
    return LARK_OK;
}

int ApiCall::deliverText(ByteView text, int size, char* out, const char* parameter, Site site) {
    // The signed-aware comparison makes a negative size count as too small instead of turning into
    // a huge unsigned one. Equality fails as well, since the NUL needs a byte: a text of 5 bytes
    // is refused at size 5, with 6 reported as needed, and fits at size 6.
    if (std::cmp_greater_equal(text.size(), size)) return bufferTooSmall(parameter, text.size() + 1, site);
    out[text.text().copy(out, text.size())] = '\0';
    return LARK_OK;
}

int ApiCall::bufferTooSmall(const char* parameter, size_t needed, Site site) {
    return fail(LARK_ERR_BUFFER_TOO_SMALL, formatText(msg::kBufferTooSmallFormat, parameter, static_cast<int>(needed)),
                site);
}

// Must be called from inside a catch block, since it rethrows the exception in flight to sort it
// by type. Whatever is not NegativeLength is reported as out of memory, whether or not an
// allocation failed.
int ApiCall::failFromException(Site site) noexcept {
    try {
        try {
            throw;
        } catch (const NegativeLength&) {
            return badArgument("데이터의 길이가 0보다 작습니다.", site);
        } catch (...) {
            return fail(LARK_ERR_OUT_OF_MEMORY, {}, site);
        }
    } catch (...) {  // there is no room even for the message
        // Building or logging the message threw in its turn, so this path only empties the stored
        // text and sets the status, neither of which allocates.
        ctx.pszLastMsg.clear();
        return ctx.nLastError = LARK_ERR_OUT_OF_MEMORY;
    }
}

// The parts are joined as origin, text, hint, detail. The detail is escaped even when the message
// came in already escaped, as it may quote a library or a server.
ByteString ApiCall::compose(int status, Message message, ByteView detail) const {
    const std::string origin = m_name && m_prefixed ? formatText("[%s] ", m_name) : "";
    const std::string_view text = message.textFor(status);
    // What the decoders of certificates and keys saw in this call's input (PEM text, a bare key) is said whatever
    // the status, once.
    const std::string_view hint = inputHintText(takeInputHint());
    // A message from derExpected may already contain the hint, and then it is not appended again.
    const bool said = hint.empty() || text.find(hint) != std::string_view::npos;
    return ByteString::concat({origin, message.isEscaped() ? std::string(text) : escapeControls(text), said ? "" : " ",
                               said ? "" : hint, escapeControls(detail.text())});
}

int ApiCall::report(int status, Message message, ByteView detail, Site site) {
    // Storing comes before logging: openApiLogLine copies nLastError into the line, and the line
    // prints pszLastMsg.
    setLastError(status, compose(status, message, detail));
    log(LogLevel::Error, site).printEscaped(ctx.pszLastMsg);
    return status;
}

}  // namespace Halyard
