"""A stranger's certificate for a key on the token: swap.py HOLDER OUT SIGNER KEY.

Given the holder's certificate, it makes a stranger's RSA key, writes to SIGNER a certificate of that key under the name
of the holder's issuer that signs itself, to KEY the hexadecimal modulus and private exponent, one a line, as
authority.py's "forged" reads them, and to OUT a certificate of the holder's subject, key, issuer name, serial number,
validity and extensions, signed by the stranger's key. It shares no code with the library.
"""

import datetime
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa

DER = serialization.Encoding.DER


def main(holder_path, out_path, signer_path, key_path):
    with open(holder_path, "rb") as stream:
        holder = x509.load_der_x509_certificate(stream.read())
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    now = datetime.datetime.now(datetime.timezone.utc)
    signer = (x509.CertificateBuilder().subject_name(holder.issuer).issuer_name(holder.issuer)
              .public_key(key.public_key()).serial_number(x509.random_serial_number())
              .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=365))
              .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
              .add_extension(x509.KeyUsage(True, False, False, False, False, True, True, False, False), critical=True)
              .sign(key, hashes.SHA256()))
    swapped = (x509.CertificateBuilder().subject_name(holder.subject).issuer_name(holder.issuer)
               .public_key(holder.public_key()).serial_number(holder.serial_number)
               .not_valid_before(holder.not_valid_before).not_valid_after(holder.not_valid_after))
    for extension in holder.extensions:
        swapped = swapped.add_extension(extension.value, extension.critical)
    with open(out_path, "wb") as stream:
        stream.write(swapped.sign(key, hashes.SHA256()).public_bytes(DER))
    with open(signer_path, "wb") as stream:
        stream.write(signer.public_bytes(DER))
    numbers = key.private_numbers()
    with open(key_path, "w") as stream:
        stream.write("%x\n%x\n" % (numbers.public_numbers.n, numbers.d))


if __name__ == "__main__":
    main(*sys.argv[1:5])
