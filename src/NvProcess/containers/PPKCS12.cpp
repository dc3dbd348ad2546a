/*
 * Keeps the key and certificate pairs that callers hand in, and gives pairs and further
 * certificates back by index, counted from 0. A key is parsed only to check that it has the form
 * in m_keyForm, then stored byte for byte. A pair's position also decides its localKeyId, which
 * makePKCS12Data later writes into both of its bags.
 */
#include "NvProcess/containers/PPKCS12.h"

#include "ASN1Pkix/keys/RPrivateKeyInfo.h"
#include "ASN1Pkix/pkcs/REncryptedPrivateKeyInfo.h"

namespace Halyard {

int PPKCS12::setKeyAndCert(ByteView key, ByteView cert) {
    const MethodScope scope(*this);
    if (keyCount() == kMaxPairs) return failTooManyPairs();
    if (m_keyForm == KeyForm::Encrypted) {
        REncryptedPrivateKeyInfo record;
        if (record.fromASN1Object(key, Copy::No) != 0) return fail(3, "encPriKeyInfo", record);
    } else {
        RPrivateKeyInfo record;
        if (record.fromASN1Object(key, Copy::No) != 0) return fail(4, "privateKeyInfo", record);
    }
    // The id is a whole DER OCTET STRING, built from the count before the push: the first pair
    // gets 04 04 01 00 00 00, the tenth 04 04 0A 00 00 00.
    const u8 id[] = {ber::identifier(Tag::OctetString), 4, static_cast<u8>(keyCount() + 1), 0, 0, 0};
    m_pPKCS12Key.push_back({ByteString(id), ByteString(key), ByteString(cert)});
    return 0;
}

int PPKCS12::getKeyAndCert(int index, ByteString& key, ByteString& cert) {
    const MethodScope scope(*this);
    if (m_pPKCS12Key.empty()) return fail(1, "m_pPKCS12Key", "First, use setPKCS12Data.");
    if (index < 0 || index >= keyCount()) return fail(2, "m_pPKCS12Key", "bsId value is empty.");
    const PKCS12Key& pair = m_pPKCS12Key[index];
    if (pair.bsCert.empty()) return fail(3, "m_pPKCS12Key", "bsCert value is empty.");
    if (pair.bsKey.empty()) return fail(4, "m_pPKCS12Key", "bsKey value is empty.");
    // Both outputs are assigned only after the checks above, so a refused call leaves them as they
    // were.
    key = pair.bsKey;
    cert = pair.bsCert;
    return 0;
}

const ByteString& PPKCS12::getOtherCertificate(int index) {
    enterGetter();
    if (otherCertificateCount() == 0) return failResult(1, "asnCert", "The other certificate is empty.");
    const ByteView stored = m_pASNOtherCert.getComponent(index);
    if (m_pASNOtherCert.status() != 0) return failResult(2, "m_pASNOtherCert", m_pASNOtherCert);
    // A leading SEQUENCE tag marks a certificate stored as it is; anything else must be an OCTET
    // STRING, whose content is returned. Either way the reference is to m_bsResult, which the next
    // call overwrites.
    if (!stored.empty() && stored.front() == ber::identifier(Tag::Sequence)) return m_bsResult = stored;

    ASN1OctetString wrapper;
    if (wrapper.fromASN1Object(stored, Copy::No) != 0) return failResult(3, "asnCert", wrapper);
    return m_bsResult = wrapper.getValue();
}

int PPKCS12::failTooManyPairs(Site site) {
    return fail(2, "m_nKeyCount", "You can only set 10 certificates and keys.", site);
}

}  // namespace Halyard
