#pragma once

#include "Util/ErrorTrace.h"

namespace Halyard {

/// The base of every processing class P<Name>: the workers that give the records their meaning.
///
/// A method that returns int returns 0 or the number of its failing site. A getter returns its bytes, valid until the
/// next call on the object, and puts that number into status(). Either way errorText() tells the story.
class ProcessBase : public ErrorTrace {
public:
    /// The code for a field, extension or item that does not exist.
    static constexpr int kNotExist = 4096;

protected:
    explicit ProcessBase(const char* className) : ErrorTrace(className) {}

    /// Starts a getter: enters it with status 0 and an empty result.
    void enterGetter(const char* method = __builtin_FUNCTION()) {
        enter(method);
        m_nStatus = 0;
        m_bsResult.clear();
    }

    /// Ends a getter with a failure and an empty result.
    const ByteString& failResult(int code, const char* what, Cause cause = {}, Site site = {}) {
        failStatus(code, what, cause, site);
        m_bsResult.clear();
        return m_bsResult;
    }

    ByteString m_bsResult;
};

}  // namespace Halyard
