#pragma once

#include <string>
#include <vector>

#include "support/Bytes.h"

/// NIST's Public Key Interoperability Test Suite. Names have no extension, and everything is DER.
namespace Halyard::test::pkits {

std::vector<std::string> certificateNames();
std::vector<std::string> crlNames();
std::vector<std::string> testNames();

/// certificate("GoodCACert")
ByteString certificate(const std::string& name);
/// crl("GoodCACRL")
ByteString crl(const std::string& name);
ByteString trustAnchor();

/// What the signed message of one test carries.
struct TestCase {
    ByteString endEntity;
    /// The other certificates, in the message's order. The trust anchor is not among them.
    std::vector<ByteString> authorities;
    std::vector<ByteString> crls;
};

/// testCase("ValidSignaturesTest1")
TestCase testCase(const std::string& name);

}  // namespace Halyard::test::pkits
