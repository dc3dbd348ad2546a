#pragma once

#include <string>
#include <string_view>

#include "Util/ByteString.h"
#include "Util/Site.h"

namespace Halyard {

class ErrorTrace;

/// What lies behind a failure: a message, the chain of the object that failed, or nothing.
class Cause {
public:
    Cause() = default;
    Cause(const char* message) : m_text(ByteView(message).text()) {}
    Cause(std::string_view message) : m_text(message) {}
    Cause(const std::string& message) : m_text(message) {}
    Cause(const ByteString& message) : m_text(message.text()) {}
    Cause(const ErrorTrace& failed);

    std::string_view text() const { return m_text; }

private:
    std::string_view m_text;
};

/// The base of every ASN.1 value, cryptographic wrapper and processing class: it tells where a failure arose.
///
/// A failure writes the frame "[file:line]Class::method-what(code)" and, after a comma, its cause. A cause that is
/// itself a chain makes the text read from the outermost frame inwards.
class ErrorTrace {
public:
    /// 0, or the failing step of the last operation that returns something other than a code.
    int status() const { return m_nStatus; }
    /// The chain of the last failure. A later success does not clear it.
    const ByteString& errorText() const { return m_bsErrorText; }

protected:
    explicit ErrorTrace(const char* className) : m_pszClassName(className) {}
    ErrorTrace(const ErrorTrace&) = default;
    ErrorTrace(ErrorTrace&&) = default;
    ErrorTrace& operator=(const ErrorTrace&) = default;
    ErrorTrace& operator=(ErrorTrace&&) = default;
    ~ErrorTrace() = default;

    /// Names the operation under way, by default the calling method. The name holds until the next enter, so private
    /// steps report under the method that called them, and a method that has called another reports under that one.
    void enter(const char* method = __builtin_FUNCTION()) { m_pszMethodName = method; }

    /// Like enter, but gives the name back to the caller at the end of the scope.
    class MethodScope {
    public:
        explicit MethodScope(ErrorTrace& trace, const char* method = __builtin_FUNCTION())
            : m_trace(trace), m_outer(trace.m_pszMethodName) {
            trace.enter(method);
        }
        MethodScope(const MethodScope&) = delete;
        MethodScope& operator=(const MethodScope&) = delete;
        ~MethodScope() { m_trace.enter(m_outer); }

    private:
        ErrorTrace& m_trace;
        const char* m_outer;
    };

    /// Writes a frame and returns `code`. The cause may be this object's own chain.
    int fail(int code, const char* what, Cause cause = {}, Site site = {});
    /// The same, and keeps `code` as the status.
    int failStatus(int code, const char* what, Cause cause = {}, Site site = {});

    int m_nStatus = 0;

private:
    ByteString m_bsErrorText;
    const char* m_pszClassName;
    const char* m_pszMethodName = "";
};

inline Cause::Cause(const ErrorTrace& failed) : m_text(failed.errorText().text()) {}

}  // namespace Halyard
