#include "NvProcess/cert/PPublicKeyUtil.h"

#include <optional>
#include <vector>

#include "ASN1/ASN1Null.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/keys/RDSAPublicKey.h"
#include "ASN1Pkix/keys/RKCDSAParameters.h"
#include "ASN1Pkix/keys/RRSAPublicKey.h"
#include "ASN1Pkix/x509/RSubjectPublicKeyInfo.h"
#include "NvProcess/keys/KeyTypes.h"

namespace Halyard {
namespace {

enum class KeyKind : u8 { Rsa, Kcdsa };

/// The kind of a key and its numbers, each a magnitude without leading zeros; none for a key that does not decode.
struct KeyValues {
    KeyKind kind;
    std::vector<ByteString> numbers;

    bool operator==(const KeyValues&) const = default;
};

ByteString withoutLeadingZeros(ByteView number) {
    size_t start = 0;
    while (start + 1 < number.size() && number[start] == 0) ++start;
    return ByteString(number.from(start));
}

std::optional<KeyValues> valuesOf(ByteView keyInfo) {
    RSubjectPublicKeyInfo record;
    if (keyInfo.empty() || record.fromASN1Object(keyInfo, Copy::No) != 0) return std::nullopt;
    const ByteString algorithm(record.m_algorithm.getAlgorithm());
    const ByteString parameters(record.m_algorithm.getParameters());
    const ByteString key(record.getSubjectPublicKey());
    if (record.status() != 0 || key.empty()) return std::nullopt;
    KeyValues values;
    if (algorithm.text() == oid::kRsaEncryption) {
        RRSAPublicKey rsa;
        if (!parameters.empty() && ASN1Null().fromASN1Object(parameters, Copy::No) != 0) return std::nullopt;
        if (rsa.fromASN1Object(key) != 0) return std::nullopt;
        const ByteString modulus(rsa.getModulus());
        const ByteString exponent(rsa.getPublicExponent());
        if (rsa.status() != 0) return std::nullopt;
        values = {KeyKind::Rsa, {withoutLeadingZeros(modulus), withoutLeadingZeros(exponent)}};
    } else if (isKcdsaKey(algorithm)) {
        RKCDSAParameters domain;
        ASN1Integer y;
        if (domain.fromASN1Object(parameters) != 0 || y.fromWholeASN1Object(key) != 0 || y.isNegative()) {
            return std::nullopt;
        }
        const ByteString p(domain.getP());
        const ByteString q(domain.getQ());
        const ByteString g(domain.getG());
        if (domain.status() != 0) return std::nullopt;
        values = {KeyKind::Kcdsa,
                  {withoutLeadingZeros(p), withoutLeadingZeros(q), withoutLeadingZeros(g),
                   withoutLeadingZeros(y.getMagnitude())}};
    } else {
        return std::nullopt;
    }
    for (const ByteString& number : values.numbers) {
        if (number.empty()) return std::nullopt;
    }
    return values;
}

}  // namespace

bool isSamePublicKey(ByteView keyInfo, ByteView otherKeyInfo) {
    const std::optional<KeyValues> one = valuesOf(keyInfo);
    return one && one == valuesOf(otherKeyInfo);
}

std::optional<ByteString> publicKeyValues(ByteView keyInfo) {
    const std::optional<KeyValues> values = valuesOf(keyInfo);
    if (!values) return std::nullopt;
    // The kind, then each number behind its length in four octets: no two keys, and no key and what follows it, meet.
    ByteString encoded;
    encoded += static_cast<u8>(values->kind == KeyKind::Rsa ? 1 : 2);
    for (const ByteString& number : values->numbers) {
        const auto length = static_cast<u32>(number.size());
        for (const int shift : {24, 16, 8, 0}) encoded += static_cast<u8>(length >> shift);
        encoded += number;
    }
    return encoded;
}

void PPublicKeyUtil::setRSAAlgorithm() {
    m_algOid = oid::kRsaEncryption;
    m_algParams = ASN1Null::kDer;
}

void PPublicKeyUtil::setRSAPubKey(ByteView modulus, ByteView exponent) {
    RRSAPublicKey key;
    key.m_modulus.setUnsignedValue(modulus);
    key.m_publicExponent.setUnsignedValue(exponent);
    m_pubKey = key.takeASN1Object();
}

void PPublicKeyUtil::setKCDSAAlgorithm(ByteView p, ByteView q, ByteView g) {
    RDSAPublicKey key;
    key.m_p.setUnsignedValue(p);
    key.m_q.setUnsignedValue(q);
    key.m_g.setUnsignedValue(g);
    m_algOid = oid::kKcdsa1;
    m_algParams = key.getParam();
}

void PPublicKeyUtil::setKCDSAPubKey(ByteView y) {
    ASN1Integer key;
    key.setUnsignedValue(y);
    m_pubKey = key.takeASN1Object();
}

int PPublicKeyUtil::makePublicKeyInfo(ByteString& keyInfo) {
    enter();
    RSubjectPublicKeyInfo record;
    if (record.m_algorithm.setAlgorithm(m_algOid) != 0) return fail(1, "algId", record.m_algorithm);
    if (!m_algParams.empty()) record.m_algorithm.setParameters(m_algParams);
    record.setSubjectPublicKey(m_pubKey);
    keyInfo = record.takeASN1Object();
    return 0;
}

int PPublicKeyUtil::parsePubKeyInfo(ByteView keyInfo) {
    enter();
    RSubjectPublicKeyInfo record;
    if (record.fromASN1Object(keyInfo, Copy::No) != 0) return fail(1, "pubKeyInfo", record);
    m_algOid = record.m_algorithm.getAlgorithm();
    m_algParams = record.m_algorithm.getParameters();
    if (m_algOid.text() == oid::kRsaEncryption && ASN1Null().fromASN1Object(m_algParams, Copy::No) != 0) {
        return fail(2, "pubKeyInfo", "The parameter of RSAEncryption is not NULL.");
    }
    m_pubKey = record.getSubjectPublicKey();
    return 0;
}

int PPublicKeyUtil::parseRSAPubKey(ByteView rsaPublicKey, ByteString& modulus, ByteString& exponent) {
    enter();
    RRSAPublicKey key;
    if (key.fromASN1Object(rsaPublicKey) != 0) return fail(1, "rsaPublicKey", key);
    modulus = key.getModulus();
    exponent = key.getPublicExponent();
    return 0;
}

int PPublicKeyUtil::parseKCDSAPubKey(ByteView integer, ByteString& y) {
    enter();
    ASN1Integer key;
    // y is the whole of a subjectPublicKey, as an RSAPublicKey is: octets after it are refused alike.
    if (key.fromWholeASN1Object(integer) != 0) return fail(1, "pubKey", key);
    y = key.getMagnitude();
    return key.isNegative() ? fail(2, "pubKey") : 0;
}

int PPublicKeyUtil::parseKCDSAParam(ByteView parameters, ByteString& p, ByteString& q, ByteString& g) {
    enter();
    RKCDSAParameters domain;
    if (domain.fromASN1Object(parameters) != 0) return fail(1, "kcdsaParams", domain);
    p = domain.getP();
    q = domain.getQ();
    g = domain.getG();
    return 0;
}

int PPublicKeyUtil::parseECCParam() {
    enter();
    return fail(2, "this", kEllipticCurveRefusal);
}

}  // namespace Halyard
