#pragma once

#include <optional>
#include <set>

#include "LarkApi/PKCS11/Cryptoki.h"
#include "support/ForwardingModule.h"
#include "support/TestPki.h"

namespace Halyard::test {

/// A PKCS#11 token for what SoftHSM lacks: SEED, ARIA, KCDSA, unwrapping, split signing, failures at will, and Windows.
/// Its cryptography is the library's own, so it proves the calls and not the arithmetic. All its slots show the same
/// objects. A private key that is created from its numbers, rather than unwrapped, works only if it is from TestPki.
class TestToken : public ForwardingModule {
public:
    using Number = ck::CK_ULONG;
    static constexpr const char* kPin = "user-pin-4711";
    static constexpr u32 kSlot = 7;

    struct Object {
        std::map<Number, ByteString> attributes;
        ByteString privateKeyInfo;

        /// Empty, or none, for an attribute that it lacks.
        ByteView bytes(Number type) const;
        std::optional<Number> number(Number type) const;
        std::optional<bool> flag(Number type) const;
        void set(Number type, Number value);

        bool operator==(const Object& other) const { return attributes == other.attributes; }
    };

    TestToken();

    /// Gives the object's handle.
    Number add(Object object);
    /// The first object whose label begins so. Throws when there is none.
    Object& labelled(std::string_view prefix);
    /// Each as far as its '=', sorted.
    std::vector<std::string> labels() const;

    std::map<Number, Object> objects;
    std::vector<Number> slots{kSlot};
    std::string label = std::string("Test").append(28, ' ');
    std::string pin = kPin;

    bool initialized = false;
    void* initArgument = nullptr;  ///< the pReserved of the last C_Initialize
    std::set<Number> sessions;
    std::optional<Number> user;  ///< who is logged in

    /// The CKA_ID of the key that the user picks in split signing, and the parameter that came with the question.
    ByteString chosenKeyId;
    ByteString splitParameter;

private:
    struct Operation {
        Number mechanism;
        ByteString parameter;
        Object key;
    };

    template <class Function, class Body>
    void on(Function function, Body body) {
        answer(function.name, typename Function::Pointer(), body);
    }
    /// For a function whose first argument is a session, which `body` is spared.
    template <class Function, class Body>
    void inSession(Function function, Body body) {
        on(function, [this, body](Number session, auto... arguments) -> ck::CK_RV {
            const ck::CK_RV result = checkSession(session);
            return result != ck::CKR_OK ? result : body(arguments...);
        });
    }

    void answerSlots();
    void answerSessions();
    void answerObjects();
    void answerSearches();
    void answerKeys();
    void answerOperations();

    ck::CK_RV checkSession(Number session) const;
    void endSessions();
    ck::CK_RV start(const char* function, const ck::CK_MECHANISM& mechanism, Number key);
    Number keyWithId(Number objectClass, ByteView id) const;
    ByteString publicKeyInfo(ByteView id) const;
    bool sign(const Operation& operation, ByteView input, ByteString& output) const;
    bool verify(const Operation& operation, ByteView input, ByteView signature) const;
    bool crypt(bool encrypt, const Operation& operation, ByteView input, ByteString& output) const;

    Number m_nextHandle = 1;
    std::optional<std::vector<Number>> m_search;
    std::map<std::string, Operation> m_operations;  ///< by the function that finishes them
};

}  // namespace Halyard::test
