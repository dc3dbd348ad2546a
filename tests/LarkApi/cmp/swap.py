"""A stranger's certificate for a key on the token: swap.py HOLDER OUT SIGNER KEY [ROOT ADDRESS | nul].

HOLDER and OUT may be lists of files, split by commas, for one stranger's key. Given the holder's certificate, it makes a stranger's RSA key, writes to SIGNER a certificate of that key under the name
of the holder's issuer, to KEY the hexadecimal modulus and private exponent, one a line, as authority.py's "forged"
reads them, and to OUT a certificate of the holder's subject, key, issuer name, serial number, validity and extensions,
signed by the stranger's key. SIGNER signs itself; given ROOT, the stem of root.pem and root.key, and ADDRESS, an http
prefix, it is a namesake's instead: a peer CA that the root certifies (left in holder-issuer.der) certifies the stranger's key
under the issuer's name, OUT names ADDRESS + "forged.der" as where its issuer is found, SIGNER names ADDRESS +
"holder-issuer.der", and the peer ADDRESS (RFC 5280, 4.2.2.1). Given "nul", OUT names the holder's issuer with a NUL
after each common name, a name that cannot be told from the issuer's. It shares no code with the library.
"""

import datetime
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa

DER = serialization.Encoding.DER


def authority(subject, key, issuer, issuer_key, address=None):
    builder = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer).public_key(key.public_key())
               .serial_number(x509.random_serial_number()).not_valid_before(datetime.datetime(2020, 6, 1))
               .not_valid_after(datetime.datetime(2049, 6, 1))
               .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
               .add_extension(x509.KeyUsage(True, False, False, False, False, True, True, False, False), critical=True)
               .add_extension(x509.CertificatePolicies([x509.PolicyInformation(
                   x509.ObjectIdentifier("2.5.29.32.0"), None)]), critical=False)
               .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False)
               .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(issuer_key.public_key()),
                              critical=False))
    if address:
        builder = builder.add_extension(issuers_at(address), critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def issuers_at(address):
    return x509.AuthorityInformationAccess([x509.AccessDescription(
        x509.oid.AuthorityInformationAccessOID.CA_ISSUERS, x509.UniformResourceIdentifier(address))])


def main(holder_path, out_path, signer_path, key_path, root=None, address=None):
    holders = []
    for path in holder_path.split(","):
        with open(path, "rb") as stream:
            holders.append(x509.load_der_x509_certificate(stream.read()))
    holder = holders[0]
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    is_nul = root == "nul"
    root = None if is_nul else root
    if root:
        with open(root + ".pem", "rb") as stream:
            root_cert = x509.load_pem_x509_certificate(stream.read())
        with open(root + ".key", "rb") as stream:
            root_key = serialization.load_pem_private_key(stream.read(), None)
        peer_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        peer_name = x509.Name([x509.NameAttribute(x509.NameOID.COMMON_NAME, "Stranger's Peer CA")])
        peer = authority(peer_name, peer_key, root_cert.subject, root_key, address)
        with open("holder-issuer.der", "wb") as stream:
            stream.write(peer.public_bytes(DER))
        signer = authority(holder.issuer, key, peer_name, peer_key, address + "holder-issuer.der")
    else:
        signer = authority(holder.issuer, key, holder.issuer, key)
    for holder, path in zip(holders, out_path.split(",")):
        issuer = x509.Name([x509.NameAttribute(attribute.oid, attribute.value + "\0")
                            if is_nul and attribute.oid == x509.NameOID.COMMON_NAME else attribute
                            for attribute in holder.issuer]) if is_nul else holder.issuer
        swapped = (x509.CertificateBuilder().subject_name(holder.subject).issuer_name(issuer)
                   .public_key(holder.public_key()).serial_number(holder.serial_number)
                   .not_valid_before(holder.not_valid_before).not_valid_after(holder.not_valid_after))
        for extension in holder.extensions:
            if root and isinstance(extension.value, (x509.AuthorityInformationAccess, x509.AuthorityKeyIdentifier)):
                continue
            swapped = swapped.add_extension(extension.value, extension.critical)
        if root:
            swapped = swapped.add_extension(issuers_at(address + "forged.der"), critical=False)
        with open(path, "wb") as stream:
            stream.write(swapped.sign(key, hashes.SHA256()).public_bytes(DER))
    with open(signer_path, "wb") as stream:
        stream.write(signer.public_bytes(DER))
    numbers = key.private_numbers()
    with open(key_path, "w") as stream:
        stream.write("%x\n%x\n" % (numbers.public_numbers.n, numbers.d))


if __name__ == "__main__":
    main(*sys.argv[1:7])
