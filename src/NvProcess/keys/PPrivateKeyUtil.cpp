/*
 * Splits a PrivateKeyInfo into algorithm, parameters and key octets, and turns such octets into
 * the numbers of an RSA or KCDSA key. The parsers take their DER as an argument and do not look at
 * the members parsePriKeyInfo fills, so the caller passes those on. The RSA key stays in the
 * object for rsaNumber to read, while KCDSA numbers go straight to the caller's strings.
 */
#include "NvProcess/keys/PPrivateKeyUtil.h"

#include "ASN1Pkix/keys/RDSAPrivateKey.h"
#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "NvProcess/keys/KeyTypes.h"

namespace Halyard {

int PPrivateKeyUtil::parsePriKeyInfo(ByteView der) {
    enter();
    RPrivateKeyInfo info;
    if (info.fromASN1Object(der, Copy::No) != 0) return fail(1, "priKeyInfo", info);
    // An element can decode and still have octets behind it. Testing before the assignments keeps
    // the earlier members on refusal.
    if (!ASN1Object::isOneElement(der)) return fail(1, "priKeyInfo", "Octets follow the PrivateKeyInfo.");
    m_bsAlgorithm = info.m_privateKeyAlgorithm.getAlgorithm();
    m_bsParameters = info.m_privateKeyAlgorithm.getParameters();
    m_bsPrivateKey = info.getPrivateKey();
    return 0;
}

int PPrivateKeyUtil::parseRSAPriKey(ByteView der) {
    enter();
    if (!m_pRSAPriKey) m_pRSAPriKey.emplace();
    if (m_pRSAPriKey->fromASN1Object(der) != 0) return fail(2, "m_pRSAPriKey", *m_pRSAPriKey);
    return 0;
}

int PPrivateKeyUtil::parseKCDSAParam(ByteView der, ByteString& p, ByteString& q, ByteString& g) {
    enter();
    RDSAPrivateKey key;
    if (key.setParam(der) != 0) return fail(1, "dsaPriKey", key);
    p = key.getParam_p();
    q = key.getParam_q();
    g = key.getParam_g();
    return 0;
}

int PPrivateKeyUtil::parseKCDSAPriKey(ByteView der, ByteString& x) {
    enter();
    ASN1Integer value;
    // x is the whole of the privateKey OCTET STRING.
    if (value.fromWholeASN1Object(der) != 0) return fail(1, "priKey", value);
    x = value.getMagnitude();
    // An INTEGER of -5 leaves 5 in x and returns 2, so x counts only after a 0.
    return value.isNegative() ? fail(2, "priKey") : 0;
}

int PPrivateKeyUtil::parseECCParam(ByteView) {
    enter();
    return fail(2, "this", kEllipticCurveRefusal);
}

ByteView PPrivateKeyUtil::rsaNumber(ByteView (RRSAPrivateKey::*getter)(), Site site) {
    enterGetter(site.function);
    if (!m_pRSAPriKey) return failResult(1, "m_pRSAPriKey", "First use parseRSAPriKey.", site);
    return (*m_pRSAPriKey.*getter)();
}

}  // namespace Halyard
