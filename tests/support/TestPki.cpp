#include "support/TestPki.h"

#include <map>
#include <mutex>

#include "NvProcess/keys/PPrivateKey.h"
#include "support/Der.h"
#include "support/Files.h"

namespace Halyard::test {
namespace {

const Identity& identity(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, Identity> loaded;
    const std::lock_guard lock(mutex);
    if (!loaded.contains(name)) loaded[name] = {fixture("pki/" + name + ".der"), fixture("pki/" + name + ".key")};
    return loaded[name];
}

}  // namespace

ByteString Identity::keyWithRandom(ByteView random) const {
    ByteString result = key;
    PPrivateKey().setRandomNumber(result, random);
    return result;
}

ByteString Identity::publicKey() const {
    return derAt(certificate, {0, 6});
}

const Identity& TestPki::root() {
    return identity("root");
}

const Identity& TestPki::ca() {
    return identity("ca");
}

const Identity& TestPki::alice() {
    return identity("alice");
}

const Identity& TestPki::aliceKm() {
    return identity("alice-km");
}

const Identity& TestPki::bob() {
    return identity("bob");
}

const Identity& TestPki::rsa1024() {
    return identity("rsa1024");
}

const Identity& TestPki::hangul() {
    return identity("hangul");
}

const Identity& TestPki::revoked() {
    return identity("revoked");
}

const Identity& TestPki::tsa() {
    return identity("tsa");
}

const Identity& TestPki::ocsp() {
    return identity("ocsp");
}

const Identity& TestPki::kcdsa2048() {
    return identity("kcdsa2048");
}

const Identity& TestPki::kcdsa1024() {
    return identity("kcdsa1024");
}

const ByteString& TestPki::rootCrl() {
    static const ByteString crl = fixture("pki/root.crl");
    return crl;
}

const ByteString& TestPki::caCrl() {
    static const ByteString crl = fixture("pki/ca.crl");
    return crl;
}

}  // namespace Halyard::test
