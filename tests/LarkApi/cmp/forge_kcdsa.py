"""A duplicate-signature KCDSA key: forge_kcdsa.py FOLDER [ADDRESS].

KCDSA (TTAK.KO-12.0001) binds a signature to the signer's y only through z, the end of y, in H(z || M); the domain
(p, q, g) is the key's own. So from a signature (r, s) on M anyone recomputes W = y^s g^e mod p and, for a y' of his
choice, picks g' with y'^s g'^e' = W, where e' = (r xor H(z' || M)) mod q: g' = (W y'^-s)^(1/e') mod p. The signature
then verifies under (p, q, g', y') as well. It writes to FOLDER ca.der, a KCDSA authority's certificate that signs
itself, holder.der, a certificate that the authority signs, and forged.der, a certificate of such a key under the
authority's name, signed by a stranger. With ADDRESS, an http address ending in /, the authority's certificate is
root.der's instead, a KCDSA root, and it also writes peer.der, another CA under that root, and namesake.der, the peer's
certificate of the forged key under the authority's name; the holder's certificate names ADDRESS + namesake.der as
where its issuer is found (RFC 5280, 4.2.2.1), the namesake's ADDRESS + peer.der and the peer's ADDRESS + root.der. It
shares no code with the library.
"""

import hashlib
import math
import os
import random
import sys

from forge import children, integer, is_prime, seq, split, tlv  # the DER and prime helpers of the RSA forger

KCDSA = bytes.fromhex("06082a831a8c9a440115")  # 1.2.410.200004.1.21
KCDSA_SHA1 = bytes.fromhex("06082a831a8c9a440117")  # 1.2.410.200004.1.23
COMMON_NAME = bytes.fromhex("0603550403")


def name(text):
    return seq(tlv(0x31, seq(COMMON_NAME, tlv(0x0C, text.encode()))))




def domain(p_bits=1024, q_bits=160):
    """p = 2jq + 1, and g of order q."""
    while True:
        q = random.getrandbits(q_bits) | 1 << (q_bits - 1) | 1
        if is_prime(q):
            break
    while True:
        j = random.getrandbits(p_bits - q_bits - 1) | 1 << (p_bits - q_bits - 2)
        p = 2 * j * q + 1
        if p.bit_length() == p_bits and is_prime(p):
            break
    while True:
        g = pow(random.randrange(2, p - 1), 2 * j, p)
        if g != 1:
            return p, q, g


def key_info(p, q, g, y):
    return seq(seq(KCDSA, seq(integer(p), integer(q), integer(g))), tlv(3, b"\0", integer(y)))


def challenge(r, y, data):
    z = (y % 2 ** 512).to_bytes(64, "big")
    return int.from_bytes(bytes(a ^ b for a, b in zip(r, hashlib.sha1(z + data).digest())), "big")


def sign(p, q, g, x, y, data):
    while True:
        k = random.randrange(1, q)
        r = hashlib.sha1(pow(g, k, p).to_bytes((p.bit_length() + 7) // 8, "big")).digest()
        s = x * (k - challenge(r, y, data) % q) % q
        if s:
            return seq(tlv(3, b"\0", r), integer(s))


def aia(address):
    """An authorityInfoAccess extension with one caIssuers address."""
    access = seq(bytes.fromhex("06082b06010505073002"), tlv(0x86, address.encode()))
    return seq(bytes.fromhex("06082b06010505070101"), tlv(4, seq(access)))


def certificate(serial, issuer, subject, key, signer, extensions=(), address=None):
    validity = seq(tlv(0x17, b"210101000000Z"), tlv(0x17, b"491231235959Z"))
    extensions = list(extensions) + ([aia(address)] if address else [])
    tbs = seq(tlv(0xA0, integer(2)), integer(serial), seq(KCDSA_SHA1), name(issuer), validity, name(subject), key,
              tlv(0xA3, seq(*extensions)) if extensions else b"")
    return seq(tbs, seq(KCDSA_SHA1), tlv(3, b"\0", sign(*signer, tbs))), tbs


def new_key(p, q, g):
    x = random.randrange(1, q)
    return p, q, g, x, pow(g, pow(x, -1, q), p)


def main():
    folder = sys.argv[1]
    address = sys.argv[2] if len(sys.argv) > 2 else None
    authority = new_key(*domain())
    p, q, g, _, y = authority
    any_policy = seq(bytes.fromhex("0603551d20"), tlv(4, seq(seq(bytes.fromhex("0604551d2000")))))
    ca_extensions = [seq(bytes.fromhex("0603551d13"), bytes.fromhex("0101ff"), tlv(4, seq(bytes.fromhex("0101ff")))),
                     seq(bytes.fromhex("0603551d0f"), bytes.fromhex("0101ff"), tlv(4, bytes.fromhex("03020106"))),
                     any_policy]
    root, peer = new_key(p, q, g), new_key(p, q, g)
    ca_issuer = ("Kcdsa Root", root) if address else ("Kcdsa Authority", authority)
    ca, _ = certificate(1, ca_issuer[0], "Kcdsa Authority", key_info(p, q, g, y), ca_issuer[1], ca_extensions)
    holder, tbs = certificate(2, "Kcdsa Authority", "Kcdsa Holder", key_info(*new_key(p, q, g)[:3], y), authority,
                              [any_policy], address and address + "namesake.der")

    # W from the authority's signature on the holder's certificate, as every verifier computes it.
    r, s = signature_of(holder)
    w = pow(y, s, p) * pow(g, challenge(r, y, tbs) % q, p) % p
    while True:
        forged_y = random.randrange(2, p - 1)
        e = challenge(r, forged_y, tbs) % q
        if math.gcd(e, p - 1) == 1:
            break
    forged_g = pow(w * pow(forged_y, -s, p) % p, pow(e, -1, p - 1), p)
    assert pow(forged_y, s, p) * pow(forged_g, e, p) % p == w
    stranger = new_key(p, q, g)
    forged, _ = certificate(3, "Kcdsa Authority", "Kcdsa Authority", key_info(p, q, forged_g, forged_y), stranger,
                            ca_extensions)
    written = [("ca.der", ca), ("holder.der", holder), ("forged.der", forged)]
    if address:
        forged_key = key_info(p, q, forged_g, forged_y)
        written += [
            ("root.der", certificate(4, "Kcdsa Root", "Kcdsa Root", key_info(*root[:3], root[4]), root,
                                     ca_extensions)[0]),
            ("peer.der", certificate(5, "Kcdsa Root", "Kcdsa Peer", key_info(*peer[:3], peer[4]), root, ca_extensions,
                                     address + "root.der")[0]),
            ("namesake.der", certificate(6, "Kcdsa Peer", "Kcdsa Authority", forged_key, peer, ca_extensions,
                                         address + "peer.der")[0])]
    for file_name, cert in written:
        with open(os.path.join(folder, file_name), "wb") as file:
            file.write(cert)






def signature_of(cert):
    """r and s of a certificate's signature."""
    bits = split(children(cert)[2])[0][1:]
    r_field, s_field = children(bits)
    return split(r_field)[0][1:], int.from_bytes(split(s_field)[0], "big")


if __name__ == "__main__":
    main()
