"""A duplicate-signature key for a certificate: forge.py CERT OUT KEY.

Given a certificate signed with sha256WithRSAEncryption, it makes an RSA key (p, e) under which that very signature
verifies (Blake-Wilson and Menezes 1999; Menezes and Smart 2004): a prime p of the signer's modulus length whose p - 1 is
smooth, and e the discrete logarithm, to the base of the signature, of the padded digest modulo p (Pohlig-Hellman). It
writes to OUT a certificate of that key that signs itself under the name of the certificate's issuer, and to KEY the
hexadecimal p and d, one a line. It shares no code with the library.
"""

import bisect
import hashlib
import math
import os
import random
import sys

DIGEST_INFO = bytes.fromhex("3031300d060960864801650304020105000420")
RSA_KEY = bytes.fromhex("06092a864886f70d0101010500")
SHA256_RSA = bytes.fromhex("06092a864886f70d01010b0500")


def tlv(tag, *parts):
    content = b"".join(parts)
    size = len(content).to_bytes(4, "big").lstrip(b"\0")
    return bytes([tag]) + (bytes([len(content)]) if len(content) < 128 else bytes([128 + len(size)]) + size) + content


def split(data):
    count = data[1] - 128 if data[1] > 128 else 0
    length = int.from_bytes(data[2:2 + count], "big") if count else data[1]
    return data[2 + count:2 + count + length], data[2 + count + length:]


def children(element):
    found, data = [], split(element)[0]
    while data:
        rest = split(data)[1]
        found.append(data[:len(data) - len(rest)])
        data = rest
    return found


def seq(*parts):
    return tlv(0x30, *parts)


def integer(value):
    return tlv(2, value.to_bytes(value.bit_length() // 8 + 1, "big"))


def padded(data, length):
    """EMSA-PKCS1-v1_5 of SHA-256 (RFC 8017, 9.2)."""
    suffix = b"\0" + DIGEST_INFO + hashlib.sha256(data).digest()
    return int.from_bytes(b"\0\1" + b"\xff" * (length - 2 - len(suffix)) + suffix, "big")


def is_prime(n):
    if n < 3 or n % 2 == 0:
        return n == 2
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    for _ in range(24):
        x = pow(random.randrange(2, n - 1), d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def odd_primes(limit):
    sieve = bytearray([1]) * limit
    sieve[:2] = b"\0\0"
    for n in range(2, math.isqrt(limit) + 1):
        if sieve[n]:
            sieve[n * n::n] = bytearray(len(range(n * n, limit, n)))
    return [n for n in range(3, limit, 2) if sieve[n]]


SMALL = odd_primes(1 << 16)
SMALL_PRODUCT = math.prod(SMALL)
FACTORS = [n for n in SMALL if n > 1 << 14]
LAST_BITS = 28


def jacobi(a, n):
    result, a = 1, a % n
    while a:
        while a % 2 == 0:
            a //= 2
            if n % 8 in (3, 5):
                result = -result
        a, n = n, a
        if a % 4 == 3 and n % 4 == 3:
            result = -result
        a %= n
    return result if n == 1 else 0


def smooth_prime(bits, signature, block):
    """A prime p of `bits` bits above both numbers with p - 1 = 2 times distinct primes below 2^16 and one of LAST_BITS
    bits, of which neither number is a square: the signature may then generate the group, and the exponent is odd."""
    above = max(signature, block)
    while True:
        chosen, base = set(), 2
        while base.bit_length() < bits - LAST_BITS - 1:
            factor = random.choice(FACTORS)
            if factor not in chosen:
                chosen.add(factor)
                base *= factor
        low = -(-(max(1 << (bits - 1), above + 1) - 1) // base)
        high = ((1 << bits) - 2) // base
        for _ in range(20000 if low < high else 0):
            last = random.randrange(low, high) | 1
            p = base * last + 1
            if last <= 1 << 16 or not is_prime(last) or math.gcd(p, SMALL_PRODUCT) != 1:
                continue
            if jacobi(signature, p) != -1 or jacobi(block, p) != -1 or pow(2, p - 1, p) != 1:
                continue
            if is_prime(p):
                return p, [2] + sorted(chosen) + [last]


def projections(base, factors, p):
    """For each factor r of p - 1, base ^ ((p - 1) / r), by halving the list: a few full powers in all."""
    if len(factors) == 1:
        return {factors[0]: base}
    half = len(factors) // 2
    first, second = factors[:half], factors[half:]
    found = projections(pow(base, math.prod(second), p), first, p)
    found.update(projections(pow(base, math.prod(first), p), second, p))
    return found


def discrete_log(base, target, order, p):
    """x with base^x = target, where base has the prime order `order` (baby steps, giant steps)."""
    step = math.isqrt(order) + 1
    table, value = {}, 1
    for j in range(step):
        table.setdefault(value, j)
        value = value * base % p
    giant, value = pow(base, -step, p), target
    for i in range(step + 1):
        if value in table:
            return (i * step + table[value]) % order
        value = value * giant % p
    return None


def forge(signature, block, length):
    while True:
        p, factors = smooth_prime(8 * length, signature, block)
        bases = projections(signature, factors, p)
        targets = projections(block, factors, p)
        logs = []
        for r in factors:
            if bases[r] == 1:
                break  # the signature does not generate the group
            x = discrete_log(bases[r], targets[r], r, p)
            if x is None or x == 0:
                break  # no such exponent, or one that p - 1 shares a factor with
            logs.append(x)
        else:
            e = sum(x * ((p - 1) // r) * pow((p - 1) // r, -1, r) for x, r in zip(logs, factors)) % (p - 1)
            if e > 3 and pow(signature, e, p) == block:
                return p, e, pow(e, -1, p - 1)


def main():
    cert_file, out_file, key_file = sys.argv[1:4]
    with open(cert_file, "rb") as file:
        cert = file.read()
    tbs, _, value = children(cert)
    fields = children(tbs)
    signature = int.from_bytes(split(value)[0][1:], "big")
    length = len(split(value)[0]) - 1
    p, e, d = forge(signature, padded(tbs, length), length)
    assert pow(padded(tbs, length), d, p) == signature

    issuer, validity = fields[3:5] if fields[0][0] == 0xA0 else fields[2:4]  # a version 1 certificate has none
    key = seq(tlv(0x30, RSA_KEY), tlv(3, b"\0", seq(integer(p), integer(e))))
    basic = seq(bytes.fromhex("0603551d13"), bytes.fromhex("0101ff"), tlv(4, seq(bytes.fromhex("0101ff"))))
    usage = seq(bytes.fromhex("0603551d0f"), bytes.fromhex("0101ff"), tlv(4, bytes.fromhex("030201a6")))
    forged_tbs = seq(tlv(0xA0, integer(2)), integer(int.from_bytes(os.urandom(8), "big") >> 1), tlv(0x30, SHA256_RSA),
                     issuer, validity, issuer, key, tlv(0xA3, seq(basic, usage)))
    forged_signature = pow(padded(forged_tbs, length), d, p).to_bytes(length, "big")
    with open(out_file, "wb") as file:
        file.write(seq(forged_tbs, tlv(0x30, SHA256_RSA), tlv(3, b"\0", forged_signature)))
    with open(key_file, "w") as file:
        file.write(f"{p:x}\n{d:x}\n")


if __name__ == "__main__":
    main()
