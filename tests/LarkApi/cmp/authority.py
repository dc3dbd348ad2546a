"""A certificate authority for the tests of the CMP client: authority.py PORT.

It works in the current folder, signs with ca.pem and ca.key, and shares no code with the library. It checks every MAC,
signature (RSA and KCDSA), nonce and proof of possession itself. At each connection it reads the file `settings`, the
text of its genp, and the file `trick`, "<request> <misdeed>...", whose misdeeds it combines; "any <misdeed>..." applies
to every answer. Besides its own key (ca.pem, issued by root.pem and root.key) it has an impostor's, under its own name
in a certificate that signs itself; a rolled-over one, which its root certifies under its name; a newWithOld one
(RFC 4210, 5.3.13), which its old key certifies, also expired, not yet valid and without keyCertSign ("nwo-expired",
"nwo-future", "nwo-nosign"); and a namesake's, under its name in a certificate of a peer CA that its root certifies. It
leaves those certificates, and the peer's, in impostor.der, rolled.der, newwithold.der, namesake.der and peer.der, and
in cross.der the peer's certificate of its own key under its name; the namesake's, the peer's and the rolled-over one
name the address in the file `aia`, if there is one, followed by namesake-issuer.der, peer-issuer.der and
rolled-issuer.der, as where their issuers are found (RFC 5280, 4.2.2.1), and cross.der that followed by
cross-issuer.der; what it issues names the address in the file `holder-aia` at the time, if there is one. "forged"
signs with the duplicate-signature key and certificate that forge.py left in forged.key and forged.der, and hands that
certificate out for the identity data, which it then opens with that key, as it does an archived key. Every signed answer carries its signer's certificate and its own in extraCerts
("carry-cross" adds cross.der and peer.der, "cross" does that under the namesake's key, "flood" adds 1,600 copies of a
certificate of its key that a stranger's key signed under the impostor's, and "nwn" puts first a newWithNew, a
certificate of the signer's key under its name that the same key signs). "km-status-N" gives the KM response the status N, with its
certificate and key all the same; "sign-usage-A+B" and "km-usage-A+B" give the certificates for signing and for key
management the key usages A and B (digitalSignature, nonRepudiation, keyEncipherment, dataEncipherment), and
"sign-first-usage-A+B" and "km-first-usage-A+B" put a second keyUsage extension of A and B before their own; where it
encrypts the KM certificate, "km-cert-empty" encrypts nothing in its place and "km-cert-padded" adds two zero octets;
"sign-twice" repeats the response to the request for signing after the others, "km-unasked" adds a KM pair to the
answer to a request for signing alone, "km-signing-key" certifies the signing key for key management; "peer-issued" has the peer issue what
it issues; "stall" sends ten octets of the
answer and falls silent. It also leaves vidca.der and vidca.key, a certificate for encryption under its name that its
key certifies, and vidnamesake.der, one that the peer certifies of the namesake's key. A frame of type JOURNAL fetches
and clears the list of what it has done. It opens the identity data of a request, which has to be encrypted to vid.pem
when that file exists, and an archived key, encrypted to the certificate of the genp, and checks both; a frame of type
OPENED fetches and clears the list of what it found there. A frame of type MACED fetches and clears the list of the
requests whose MAC it checked, with the kind of MAC and the length of the protected part.
"""

import datetime
import hashlib
import hmac
import os
import socket
import sys
import time
import traceback
import warnings

warnings.simplefilter("ignore")  # SEED is deprecated

from asn1crypto.core import ObjectIdentifier
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

REFERENCE, CODE = b"ref-20481024", b"code-73915528"
IDN, PLACEHOLDERS = b"8001011234567", (b"1234561234563", b"1234561234567", b"1111112222222")
ERROR_FRAME, MACED, OPENED, JOURNAL = 6, 97, 98, 99
BODIES = {0: "ir", 7: "kur", 9: "krr", 11: "rr", 19: "conf", 21: "genm"}
DER = serialization.Encoding.DER


def tlv(tag, *parts):
    content = b"".join(parts)
    size = len(content).to_bytes(4, "big").lstrip(b"\0")
    return bytes([tag]) + (bytes([len(content)]) if len(content) < 128 else bytes([128 + len(size)]) + size) + content


def split(data):
    """The first element's content, and what follows the element."""
    count = data[1] - 128 if data[1] > 128 else 0
    length = int.from_bytes(data[2:2 + count], "big") if count else data[1]
    return data[2 + count:2 + count + length], data[2 + count + length:]


def content(element):
    return split(element)[0]


def children(element):
    found, data = [], content(element)
    while data:
        rest = split(data)[1]
        found.append(data[:len(data) - len(rest)])
        data = rest
    return found


def by_tag(elements):
    return {element[0] & 31: element for element in elements if element[0] & 128}


def seq(*parts):
    return tlv(0x30, *parts)


def integer(value):
    return tlv(2, bytes([value]))


def oid(text):
    return ObjectIdentifier(text).dump()


PBM, DES_MAC = oid("1.2.840.113533.7.66.13"), oid("1.3.14.3.2.10")
SHA256_RSA = oid("1.2.840.113549.1.1.11")
SIGNATURES = {oid("1.2.840.113549.1.1.5"): hashes.SHA1(), SHA256_RSA: hashes.SHA256()}
KCDSA = oid("1.2.410.200004.1.21")
KCDSA_SIGNATURES = {oid("1.2.410.200004.1.23"): "sha1", oid("1.2.410.200004.1.38"): "sha256"}
OWFS = {oid("1.3.14.3.2.26"): "sha1", oid("2.16.840.1.101.3.4.2.1"): "sha256"}
HMACS = {oid("1.3.6.1.5.5.8.1.2"): "sha1", oid("1.2.840.113549.2.9"): "sha256"}
ENCRYPTED_VID, ARCHIVE_OPTIONS = oid("1.2.410.200004.10.1.1.2"), oid("1.3.6.1.5.5.7.5.1.4")
OWN_MAC = seq(PBM, seq(tlv(4, b"saltsaltsa"), seq(oid("1.3.14.3.2.26")), integer(2), seq(oid("1.3.6.1.5.5.8.1.2"))))


def mac(algorithm, secret, data):
    salt, owf, count, kind = children(children(algorithm)[1])
    key = content(salt) + secret
    for _ in range(content(count)[0]):
        key = hashlib.new(OWFS[children(owf)[0]], key).digest()
    if children(kind)[0] != DES_MAC:
        return hmac.digest(key[:8], data, HMACS[children(kind)[0]])
    # The client's DES-MAC pads with 1 to 8 zero bytes: a whole block after data of whole blocks.
    padded = data + bytes(8 - len(data) % 8)
    return Cipher(algorithms.TripleDES(key[:8]), modes.CBC(bytes(8))).encryptor().update(padded)[-8:]


class KcdsaKey:
    """A KCDSA public key (TTAK.KO-12.0001), which the cryptography package does not know."""

    def __init__(self, key_info):
        self.key_info = key_info
        algorithm, bits = children(key_info)
        self.p, self.q, self.g = [int.from_bytes(content(number), "big") for number in children(children(algorithm)[1])]
        self.y = int.from_bytes(content(content(bits)[1:]), "big")

    def verify(self, signature, data, hash_name):
        digest = lambda data: hashlib.new(hash_name, data).digest()
        r_field, s_field = children(signature)
        r, s = content(r_field)[1:].rjust(len(digest(b"")), b"\0"), int.from_bytes(content(s_field), "big")
        block = hashlib.new(hash_name).block_size
        z = (self.y % 2 ** (8 * block)).to_bytes(block, "big")
        e = int.from_bytes(bytes(a ^ b for a, b in zip(r, digest(z + data))), "big") % self.q
        w = pow(self.y, s, self.p) * pow(self.g, e, self.p) % self.p
        assert 0 < s < self.q and digest(w.to_bytes((self.p.bit_length() + 7) // 8, "big")) == r, "bad KCDSA signature"


def load_key(key_info):
    if children(children(key_info)[0])[0] == KCDSA:
        return KcdsaKey(key_info)
    return serialization.load_der_public_key(key_info)


def verify(public_key, algorithm, signature, data):
    kind = children(algorithm)[0]
    if isinstance(public_key, KcdsaKey):
        public_key.verify(content(signature)[1:], data, KCDSA_SIGNATURES[kind])
    else:
        public_key.verify(content(signature)[1:], data, padding.PKCS1v15(), SIGNATURES[kind])


def encrypted_value(public_key, data, seed=False):
    """An EncryptedValue, and its key."""
    key = os.urandom(16 if seed else 8)
    cipher = (Cipher(algorithms.SEED(key), modes.CBC(b"8461937205518264")) if seed else
              Cipher(algorithms.TripleDES(key), modes.OFB(b"58293714")))
    fill = len(key) - len(data) % len(key)
    return seq(tlv(0x82, b"\0", public_key.encrypt(key, padding.PKCS1v15())),
               tlv(3, b"\0", cipher.encryptor().update(data + bytes([fill]) * fill))), key


def decrypt_value(private_key, value):
    """The content of an EncryptedValue whose key was wrapped for private_key."""
    wrapped = by_tag(children(value))[2]
    wrapped = content(wrapped) if wrapped[0] == 0x82 else content(content(wrapped))  # the library writes [2] EXPLICIT
    key = private_key.decrypt(wrapped[1:], padding.PKCS1v15())
    cipher = Cipher(algorithms.TripleDES(key), modes.OFB(b"58293714"))
    data = cipher.decryptor().update(content(children(value)[-1])[1:])
    assert 0 < data[-1] <= len(key) and data.endswith(data[-1:] * data[-1]), "bad padding"
    return data[:-data[-1]]


def attributes(sequence):
    """The values of a SEQUENCE OF AttributeTypeAndValue, by type."""
    return {children(item)[0]: children(item)[1] for item in children(sequence)}


def read(name):
    with open(name, "rb") as file:
        return file.read()


CA = x509.load_pem_x509_certificate(read("ca.pem"))
CA_KEY = serialization.load_pem_private_key(read("ca.key"), None)
ROOT = x509.load_pem_x509_certificate(read("root.pem"))
ROOT_KEY = serialization.load_pem_private_key(read("root.key"), None)
KM_KEY = rsa.generate_private_key(65537, 1024)  # the one that it makes for a subscriber, and keeps
KM_KEY_DER = KM_KEY.private_bytes(DER, serialization.PrivateFormat.PKCS8, serialization.NoEncryption())
STRANGER_KEY = rsa.generate_private_key(65537, 1024)
STRANGER_DER = STRANGER_KEY.private_bytes(DER, serialization.PrivateFormat.PKCS8, serialization.NoEncryption())
# The same as a bare RSAPrivateKey, the form that some authorities send and that the holder wraps itself.
STRANGER_BARE_DER = STRANGER_KEY.private_bytes(DER, serialization.PrivateFormat.TraditionalOpenSSL,
                                               serialization.NoEncryption())


def der_element(tag, body):
    length = len(body)
    head = bytes([length]) if length < 0x80 else bytes([0x80 | ((length.bit_length() + 7) // 8)]) + \
        length.to_bytes((length.bit_length() + 7) // 8, "big")
    return bytes([tag]) + head + body


def der_integer(value):
    return der_element(0x02, value.to_bytes(value.bit_length() // 8 + 1, "big"))


def spoilt_km_key(everything):
    """KM_KEY's n and e beside a wrong CRT exponent, or beside p, q, d and CRT values that are all wrong."""
    numbers = KM_KEY.private_numbers()
    shift = 2 if everything else 0
    values = [0, numbers.public_numbers.n, numbers.public_numbers.e, numbers.d + shift, numbers.p + shift,
              numbers.q + shift, numbers.dmp1 ^ 2, numbers.dmq1 + shift, numbers.iqmp + shift]
    rsa_key = der_element(0x30, b"".join(der_integer(value) for value in values))
    algorithm = der_element(0x30, bytes.fromhex("06092a864886f70d0101010500"))
    return der_element(0x30, der_integer(0) + algorithm + der_element(0x04, rsa_key))


KM_BAD_CRT_DER = spoilt_km_key(False)
KM_BAD_NUMBERS_DER = spoilt_km_key(True)


def authority_cert(subject, key, issuer, issuer_key, aia=None, usage=(False, False, False, False, False, True, True),
                   valid=(2021, 2049)):
    """A CA certificate, under any policy."""
    any_policy = x509.PolicyInformation(x509.ObjectIdentifier("2.5.29.32.0"), None)
    extensions = [
        (x509.BasicConstraints(True, None), True),
        (x509.KeyUsage(*usage, False, False), True),
        (x509.CertificatePolicies([any_policy]), False),
        (x509.SubjectKeyIdentifier.from_public_key(key.public_key()), False),
        (x509.AuthorityKeyIdentifier.from_issuer_public_key(issuer_key.public_key()), False),
    ]
    if aia:
        location = x509.UniformResourceIdentifier(aia)
        extensions.append((x509.AuthorityInformationAccess([x509.AccessDescription(
            x509.oid.AuthorityInformationAccessOID.CA_ISSUERS, location)]), False))
    builder = x509.CertificateBuilder(issuer, subject, key.public_key(), int.from_bytes(os.urandom(8), "big") >> 1,
                                      datetime.datetime(valid[0], 1, 1), datetime.datetime(valid[1], 1, 1))
    for extension, critical in extensions:
        builder = builder.add_extension(extension, critical)
    return builder.sign(issuer_key, hashes.SHA256())


ROLLED_KEY, IMPOSTOR_KEY, PEER_KEY, NAMESAKE_KEY, VID_KEY = [rsa.generate_private_key(65537, 2048) for _ in range(5)]
PEER_NAME = x509.Name([x509.NameAttribute(x509.NameOID.COMMON_NAME, "Peer CA")])
AIA = read("aia").decode() if os.path.exists("aia") else None
PEER = authority_cert(PEER_NAME, PEER_KEY, ROOT.subject, ROOT_KEY, AIA and AIA + "peer-issuer.der")
SIGNERS = {"rollover": (authority_cert(CA.subject, ROLLED_KEY, ROOT.subject, ROOT_KEY,
                                       AIA and AIA + "rolled-issuer.der"), ROLLED_KEY),
           "newwithold": (authority_cert(CA.subject, ROLLED_KEY, CA.subject, CA_KEY), ROLLED_KEY),
           "impostor": (authority_cert(CA.subject, IMPOSTOR_KEY, CA.subject, IMPOSTOR_KEY), IMPOSTOR_KEY),
           "namesake": (authority_cert(CA.subject, NAMESAKE_KEY, PEER_NAME, PEER_KEY,
                                       AIA and AIA + "namesake-issuer.der"), NAMESAKE_KEY),
           # newWithOld certificates outside their bounds: expired, not yet valid, and not for signing certificates
           "nwo-expired": (authority_cert(CA.subject, ROLLED_KEY, CA.subject, CA_KEY, valid=(2021, 2022)), ROLLED_KEY),
           "nwo-future": (authority_cert(CA.subject, ROLLED_KEY, CA.subject, CA_KEY, valid=(2048, 2049)), ROLLED_KEY),
           "nwo-nosign": (authority_cert(CA.subject, ROLLED_KEY, CA.subject, CA_KEY,
                                         usage=(True, False, False, False, False, False, True)), ROLLED_KEY)}
# The peer's word that the authority's key is the authority's, which any cross-certification gives: with NAMESAKE it
# would make the peer the issuer of an old CA certificate.
CROSS = authority_cert(CA.subject, CA_KEY, PEER_NAME, PEER_KEY, AIA and AIA + "cross-issuer.der")
SIGNERS["cross"] = SIGNERS["namesake"]
# Copies of a certificate that bears the authority's key and names it as issuer, under a key of nobody's.
FLOOD = authority_cert(CA.subject, CA_KEY, CA.subject, STRANGER_KEY)
SIGNERS["flood"] = SIGNERS["impostor"]
VID_CA = authority_cert(CA.subject, VID_KEY, CA.subject, CA_KEY, usage=(False, False, True, False, False, True, False))
# The same from the peer, of the namesake's key: a valid path, and the authority's name, but not its key.
VID_NAMESAKE = authority_cert(CA.subject, NAMESAKE_KEY, PEER_NAME, PEER_KEY,
                              usage=(False, False, True, False, False, True, False))
for name, cert in (("rolled", SIGNERS["rollover"][0]), ("newwithold", SIGNERS["newwithold"][0]),
                   ("impostor", SIGNERS["impostor"][0]), ("namesake", SIGNERS["namesake"][0]), ("peer", PEER),
                   ("vidca", VID_CA), ("vidnamesake", VID_NAMESAKE), ("cross", CROSS)):
    with open(name + ".der", "wb") as file:
        file.write(cert.public_bytes(DER))
with open("vidca.key", "wb") as file:
    file.write(VID_KEY.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                     serialization.NoEncryption()))
issued = []
signers = []  # the public key of each issued certificate
journal = []
opened = []
maced = []


class ForgedKey:
    """The private half of a duplicate-signature key (p, e) that forge.py made: d, modulo the prime p."""

    def __init__(self, text):
        self.p, self.d = [int(line, 16) for line in text.split()]
        self.length = (self.p.bit_length() + 7) // 8

    def sign(self, data, _padding, _hash):
        digest_info = bytes.fromhex("3031300d060960864801650304020105000420") + hashlib.sha256(data).digest()
        block = b"\0\1" + b"\xff" * (self.length - 3 - len(digest_info)) + b"\0" + digest_info
        return pow(int.from_bytes(block, "big"), self.d, self.p).to_bytes(self.length, "big")

    def decrypt(self, ciphertext, _padding):
        block = pow(int.from_bytes(ciphertext, "big"), self.d, self.p).to_bytes(self.length, "big")
        assert block[:2] == b"\0\2" and b"\0" in block[2:], "bad padding"
        return block[block.index(b"\0", 2) + 1:]


def forged():
    """The certificate and key that the test left in forged.der and forged.key."""
    return x509.load_der_x509_certificate(read("forged.der")), ForgedKey(read("forged.key").decode())


USAGES = ("digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment")


def key_usage(usages):
    """A keyUsage extension of these usages, critical, as DER: a second one that the builder would not add."""
    bits = sum(0x80 >> USAGES.index(name) for name in usages)
    unused = (bits & -bits).bit_length() - 1 if bits else 0
    return seq(oid("2.5.29.15"), tlv(1, b"\xff"), tlv(4, tlv(3, bytes([unused, bits]))))


def issue(public_key, for_km, issuer_key=CA_KEY, subject="Subscriber", issuer=CA.subject, usages=None,
          first_usages=None):
    usages = usages or (("keyEncipherment",) if for_km else ("digitalSignature", "nonRepudiation"))
    usage = x509.KeyUsage(*[name in usages for name in USAGES], *[False] * 5)
    is_kcdsa = isinstance(public_key, KcdsaKey)
    is_forged = isinstance(issuer_key, ForgedKey)
    holder_aia = read("holder-aia").decode() if os.path.exists("holder-aia") else None
    builder = x509.CertificateBuilder(
        issuer, x509.Name([x509.NameAttribute(x509.NameOID.COMMON_NAME, subject)]),
        KM_KEY.public_key() if is_kcdsa else public_key,
        0x7F00 + 0x100 * len(issued), datetime.datetime(2021, 1, 1), datetime.datetime(2049, 1, 1),
    ).add_extension(usage, True)
    if holder_aia:  # where the authority's own certificate is found (RFC 5280, 4.2.2.1)
        location = x509.UniformResourceIdentifier(holder_aia)
        builder = builder.add_extension(x509.AuthorityInformationAccess([x509.AccessDescription(
            x509.oid.AuthorityInformationAccessOID.CA_ISSUERS, location)]), False)
    cert = builder.sign(STRANGER_KEY if is_forged else issuer_key, hashes.SHA256())
    # the key of the stand-in is replaced, or the signer, or a keyUsage put first, and the certificate signed again
    if is_kcdsa or is_forged or first_usages:
        fields = children(children(cert.public_bytes(DER))[0])
        if is_kcdsa:
            fields[6] = public_key.key_info
        if first_usages:
            extensions = children(children(fields[-1])[0])
            fields[-1] = tlv(0xA3, seq(key_usage(first_usages), *extensions))
        tbs = seq(*fields)
        signature = issuer_key.sign(tbs, padding.PKCS1v15(), hashes.SHA256())
        cert = x509.load_der_x509_certificate(seq(tbs, seq(SHA256_RSA, tlv(5)), tlv(3, b"\0", signature)))
    issued.append(cert)
    signers.append(public_key)
    return cert.public_bytes(DER)


class Conversation:
    def __init__(self):
        self.settings = read("settings")
        self.trick = read("trick").decode().split()
        self.nonce = os.urandom(16)
        self.their_nonce = None
        self.secret = CODE
        self.vid = (CA, CA_KEY)
        self.genp_signer = (CA, CA_KEY)
        if os.path.exists("vid.pem"):
            self.vid = (x509.load_pem_x509_certificate(read("vid.pem")),
                        serialization.load_pem_private_key(read("vid.key"), None))

    def answer(self, message):
        """The type and body of the frame to send, or None to hang up."""
        header, body, protection = children(message)[:3]
        name = BODIES[body[0] & 31]
        self.misdeeds = self.trick[1:] if self.trick[:1] in ([name], ["any"]) else []
        self.authenticate(by_tag(children(header)[3:]), seq(header, body), content(protection), name)
        if name == "genm":  # an archived key is encrypted to the certificate of the genp
            self.genp_signer = self.signer()
            if "forged" in self.misdeeds:  # and so are the identity data
                self.vid = self.genp_signer
        if name == "conf":
            journal.append("confirmed")
        if name == "conf" or "drop" in self.misdeeds:
            return None
        if "error-frame" in self.misdeeds:
            return ERROR_FRAME, b"not today"
        if "error-message" in self.misdeeds and name != "genm":
            return 0, self.protect(23, seq(seq(integer(2), seq(tlv(12, b"no way")))))
        return 0, self.protect(*getattr(self, name)(content(body)))

    def authenticate(self, fields, protected, protection, name):
        algorithm = content(fields[1])
        self.signed = children(algorithm)[0] != PBM
        if self.signed:
            assert any(self.is_signer(key, algorithm, protection, protected) for key in signers), "bad signature"
        else:
            assert content(content(fields[2])) == REFERENCE, "bad reference number"
            assert content(protection)[1:] == mac(algorithm, self.secret, protected), "bad MAC"
            kind = "des-mac" if children(children(children(algorithm)[1])[3])[0] == DES_MAC else "hmac"
            maced.append(f"{name} {kind} {len(protected)}")
        if name in ("genm", "rr"):
            self.their_nonce = content(content(fields[5]))
        else:
            assert [content(content(fields[tag])) for tag in (5, 6)] == [self.their_nonce, self.nonce], "bad nonces"

    @staticmethod
    def is_signer(key, *signed):
        try:
            verify(key, *signed)
            return True
        except Exception:
            return False

    def signer(self):
        """The certificate and key that sign the answer."""
        if "forged" in self.misdeeds:
            return forged()
        return next((SIGNERS[misdeed] for misdeed in self.misdeeds if misdeed in SIGNERS), (CA, CA_KEY))

    def km_key(self):
        """The KM key that it sends: its own, or another key, or bytes that are no key."""
        keys = {"km-stranger": STRANGER_DER, "km-bare-stranger": STRANGER_BARE_DER,
                "km-random": os.urandom(len(KM_KEY_DER)),
                "km-not-a-key": CA.public_bytes(DER), "km-bad-crt": KM_BAD_CRT_DER,
                "km-bad-numbers": KM_BAD_NUMBERS_DER}
        return next((keys[misdeed] for misdeed in self.misdeeds if misdeed in keys), KM_KEY_DER)

    def issue(self, public_key, for_km):
        """A certificate under the key that signs the answer, or another key; a KM one perhaps for another subject."""
        issuer_key = IMPOSTOR_KEY if "other-issuer" in self.misdeeds else self.signer()[1]
        other = for_km and "other-subject" in self.misdeeds
        subject = "Somebody Else" if other else "Subscriber"
        prefix = "km-usage-" if for_km else "sign-usage-"
        usages = next((misdeed[len(prefix):].split("+") for misdeed in self.misdeeds if misdeed.startswith(prefix)),
                      None)
        prefix = "km-first-usage-" if for_km else "sign-first-usage-"
        first = next((misdeed[len(prefix):].split("+") for misdeed in self.misdeeds if misdeed.startswith(prefix)),
                     None)
        if "peer-issued" in self.misdeeds:
            return issue(public_key, for_km, PEER_KEY, subject, PEER_NAME, usages, first)
        return issue(public_key, for_km, issuer_key, subject, usages=usages, first_usages=first)

    def protect(self, number, body, text=b""):
        signer_cert, signer_key = self.signer()
        signed = self.signed != ("other-protection" in self.misdeeds)
        algorithm = seq(SHA256_RSA, tlv(5)) if signed else OWN_MAC
        repeated = os.urandom(128) if "replay" in self.misdeeds else self.their_nonce
        header = seq(integer(1), tlv(0xA4, CA.subject.public_bytes()), tlv(0xA4, seq()), tlv(0xA1, algorithm),
                     tlv(0xA5, tlv(4, self.nonce)),
                     b"" if "unanswered" in self.misdeeds else tlv(0xA6, tlv(4, repeated)),
                     tlv(0xA7, seq(tlv(12, text))) if text else b"")
        body = tlv(0xA0 + number, body)
        data = seq(header, body) + (b"!" if "forge" in self.misdeeds else b"")
        # Against a signed exchange, the MAC is made with what anyone knows.
        secret = CA.public_key().public_bytes(DER, serialization.PublicFormat.SubjectPublicKeyInfo) if self.signed else CODE
        value = signer_key.sign(data, padding.PKCS1v15(), hashes.SHA256()) if signed else mac(algorithm, secret, data)
        # A signed answer carries the certificate that signs it, and the authority's own, whose key the holder knows.
        carried = [signer_cert.public_bytes(DER), CA.public_bytes(DER)]
        if "cross" in self.misdeeds or "carry-cross" in self.misdeeds:
            carried[1:1] = [CROSS.public_bytes(DER), PEER.public_bytes(DER)]
        if "flood" in self.misdeeds:
            carried[1:1] = [FLOOD.public_bytes(DER)] * 1600
        if "nwn" in self.misdeeds:
            carried[:0] = [authority_cert(CA.subject, signer_key, CA.subject, signer_key).public_bytes(DER)]
        extra = tlv(0xA1, seq(*carried)) if signed else b""
        return seq(header, body, b"" if "strip" in self.misdeeds else tlv(0xA0, tlv(3, b"\0", value)), extra)

    def status(self, number=0):
        """Any response's, or with km-status-N that of the KM certificate alone, which comes all the same."""
        if number == 1 and (held := [misdeed for misdeed in self.misdeeds if misdeed.startswith("km-status-")]):
            return seq(integer(int(held[0][10:])), seq(tlv(12, b"km held")))
        return seq(integer(2), seq(tlv(12, b"no way"))) if "refuse" in self.misdeeds else seq(integer(0))

    def genm(self, _):
        if "refuse" in self.misdeeds:
            return 23, seq(seq(integer(0), seq(tlv(12, self.settings))))
        # The certificate that the identity data go to is the authority's own, whichever key signs, but for a forger's.
        vid = self.signer()[0] if "forged" in self.misdeeds else CA
        items = [seq(oid("1.3.6.1.5.5.7.4.1"), self.signer()[0].public_bytes(DER)),
                 seq(oid("1.2.410.200005.1.10.1"), vid.public_bytes(DER))]
        return 22, seq(*items), self.settings

    @staticmethod
    def proven_key(request):
        """The request's public key, if it has one, and whether it comes with a signature."""
        certificate_request, *rest = children(request)
        template = by_tag(children(children(certificate_request)[1]))
        if 6 not in template:
            return None, False
        key_info = seq(content(template[6]))
        key = load_key(key_info)
        if rest[0][0] != 0xA1:
            return key, False
        *key_input, algorithm, signature = children(rest[0])
        assert not key_input or children(key_input[0])[1] == key_info, "the proof is for another key"
        verify(key, algorithm, signature, seq(content(key_input[0])) if key_input else certificate_request)
        return key, True

    def open_identity(self, value):
        fields = by_tag(children(value))
        cert, private_key = self.vid
        serial = int.from_bytes(content(children(content(fields[3]))[1]), "big")
        assert serial == cert.serial_number, "identity data for another certificate"
        plain = private_key.decrypt(content(content(fields[4])), padding.PKCS1v15())
        if plain[0] == 3:
            opened.append("identity - " + content(plain)[1:].hex())
            return
        vid, bits = children(plain)
        random = content(bits)[1:]
        algorithm, virtual_id = children(vid)
        digest = lambda data: hashlib.new(OWFS[children(algorithm)[0]], data).digest()
        holders = [idn for idn in (IDN, *PLACEHOLDERS)
                   if digest(digest(seq(tlv(0x13, idn), tlv(3, b"\0", random)))) == content(content(virtual_id))]
        assert holders, "a VID of nobody"
        opened.append("identity " + holders[0].decode() + " " + random.hex())

    def open_extras(self, request, key):
        """Checks the identity data and the archived key that come with a request."""
        for extras in [element for element in children(request)[1:] if element[0] == 0x30]:
            if ENCRYPTED_VID in attributes(extras):
                self.open_identity(attributes(extras)[ENCRYPTED_VID])
        certificate_request = children(request)[0]
        controls = attributes(children(certificate_request)[2]) if len(children(certificate_request)) > 2 else {}
        if ARCHIVE_OPTIONS in controls:
            archived = decrypt_value(self.genp_signer[1], content(controls[ARCHIVE_OPTIONS]))
            archived = serialization.load_der_private_key(archived, None)
            expected = key or KM_KEY.public_key()  # a renewal keeps the key that it made
            assert archived.public_key().public_numbers() == expected.public_numbers(), "archived another key"
            opened.append("archived")

    def ir(self, body, answer=1):
        responses = []
        for request in children(body):
            number = content(children(children(request)[0])[0])[0]
            key, is_proven = self.proven_key(request)
            self.open_extras(request, key)
            assert is_proven or number == 1, "no proof of possession"
            if number == 0:
                signing_key = key
            certified = KM_KEY.public_key() if key is None or "other-key" in self.misdeeds else key
            if number == 1 and "km-signing-key" in self.misdeeds:
                certified = signing_key
            cert = self.issue(certified, number == 1)
            pair = tlv(0xA0, cert)
            if key is None:
                pair += tlv(0xA0, encrypted_value(signing_key, self.km_key())[0])
            elif not is_proven:
                sent = b"" if "km-cert-empty" in self.misdeeds else cert
                sent += b"\0\0" if "km-cert-padded" in self.misdeeds else b""
                value, cert_key = encrypted_value(key, sent, seed=True)
                pair, self.secret = tlv(0xA1, value), cert_key.hex().encode()
            responses.append(seq(integer(number), self.status(number), seq(pair)))
        if "sign-only" in self.misdeeds:
            del responses[1:]
        if "sign-twice" in self.misdeeds:  # a second response to the request for signing, after the others
            responses.append(responses[0])
        if "km-unasked" in self.misdeeds and len(responses) == 1:  # a KM pair that nobody asked for
            pair = tlv(0xA0, self.issue(KM_KEY.public_key(), True))
            pair += tlv(0xA0, encrypted_value(signing_key, self.km_key())[0])
            responses.append(seq(integer(1), self.status(1), seq(pair)))
        if "nothing" in self.misdeeds:
            responses = [seq(integer(50), self.status())]
        if "other-body" in self.misdeeds:
            answer = 9 - answer
        return answer, seq(tlv(0xA1, seq(CA.public_bytes(DER))), seq(*responses))

    def kur(self, body):
        return self.ir(body, 8)

    def krr(self, body):
        key, is_proven = self.proven_key(children(body)[0])
        assert is_proven, "no proof of possession"
        pair = seq(tlv(0xA0, self.issue(KM_KEY.public_key(), True)), tlv(0xA0, encrypted_value(key, self.km_key())[0]))
        return 10, seq(self.status(), tlv(0xA2, seq(pair)))

    def rr(self, body):
        for details in children(body):
            template, reason = children(details)
            serial = int.from_bytes(content(children(template)[0]), "big", signed=True)
            assert any(cert.serial_number == serial for cert in issued), "unknown serial number"
            journal.append("revoked " + content(reason).hex())
        statuses = [seq(integer(0))] * (len(children(body)) - 1) + [self.status()]
        if "one-status" in self.misdeeds:
            statuses = statuses[-1:]
        if "extra-status" in self.misdeeds:
            statuses.append(seq(integer(0)))
        return 12, seq(seq(*statuses))


def serve(stream):
    conversation = None
    while len(head := stream.read(5)) == 5:
        message = stream.read(int.from_bytes(head[:4], "big") - 1)
        if head[4] in (MACED, OPENED, JOURNAL):
            kept = {MACED: maced, OPENED: opened, JOURNAL: journal}[head[4]]
            frame = head[4], "".join(line + ";" for line in kept).encode()
            kept.clear()
        else:
            conversation = conversation or Conversation()
            frame = conversation.answer(message)
        if frame is None:
            return
        if conversation and "stall" in conversation.misdeeds:  # half an answer, then silence past the time-out
            stream.write((len(frame[1]) + 1).to_bytes(4, "big") + bytes([frame[0]]) + frame[1][:10])
            stream.flush()
            time.sleep(3)
            return
        stream.write((len(frame[1]) + 1).to_bytes(4, "big") + bytes([frame[0]]) + frame[1])
        stream.flush()


with socket.create_server(("127.0.0.1", int(sys.argv[1]))) as server:
    while True:
        with server.accept()[0] as connection, connection.makefile("rwb") as stream:
            try:
                serve(stream)
            except Exception:
                journal.append(traceback.format_exc())
