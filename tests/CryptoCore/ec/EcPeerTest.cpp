/*
 * Runs the engine's elliptic curves against OpenSSL and against NIST's signature verdicts. Both
 * sides are given the same secret scalar, through PeerKey, and must then arrive at the same
 * points, accept each other's signatures and agree on the same shared secret. The engine signs and
 * verifies messages, whereas the OpenSSL functions used here take a digest, so the table of curves
 * also names the hash that belongs to each ECDSA algorithm.
 */
#define OPENSSL_SUPPRESS_DEPRECATED  // only the low-level functions take bare points and scalars

#include <gtest/gtest.h>
#include <openssl/ec.h>

#include "CryptoCore/ec/ZephCurve.h"
#include "CryptoCore/hash/Hash.h"
#include "support/CpuPaths.h"
#include "support/Der.h"
#include "support/PublicKeyEngine.h"
#include "support/peers/BigNumbers.h"
#include "support/peers/Vectors.h"

namespace Halyard::test {
namespace {

using enum AlgorithmId;

// NistVerdicts picks its curves from here by index (0, 3, 4 and 5), so a row inserted or moved
// must be followed there. An empty ecdh makes the agreement part of the key test skip the curve.
const struct Curve {
    CurveId id;
    int nid;
    AlgorithmId ecdsa;
    HashType hash;
    std::optional<AlgorithmId> ecdh;
} kCurves[] = {
    {CurveId::Sect163k1, NID_sect163k1, EcdsaSect163k1, HashType::Sha1, EcdhSect163k1},
    {CurveId::C2pnb163v1, NID_X9_62_c2pnb163v1, EcdsaC2pnb163v1, HashType::Sha1, EcdhC2pnb163v1},
    {CurveId::Secp160r1, NID_secp160r1, EcdsaSecp160r1, HashType::Sha1, EcdhSecp160r1},
    {CurveId::Sect233k1, NID_sect233k1, EcdsaSect233k1, HashType::Sha256},
    {CurveId::Sect233r1, NID_sect233r1, EcdsaSect233r1, HashType::Sha256},
    {CurveId::Secp224r1, NID_secp224r1, EcdsaSecp224r1, HashType::Sha256},
};

/// OpenSSL's key for a given secret.
class PeerKey {
public:
    // OpenSSL does not derive the public point when a private key is set, so Q = dG is computed
    // here and both are stored. The curve comes from the table, and any failing call ends in
    // requireLibcrypto.
    PeerKey(const Curve& curve, const ZephBigNum& d) : m_key(own<EC_KEY_free>(EC_KEY_new_by_curve_name(curve.nid))) {
        const auto q = own<EC_POINT_free>(EC_POINT_new(EC_KEY_get0_group(get())));
        requireLibcrypto(EC_POINT_mul(EC_KEY_get0_group(get()), q.get(), Bn(d), nullptr, nullptr, nullptr) &&
                         EC_KEY_set_private_key(get(), Bn(d)) && EC_KEY_set_public_key(get(), q.get()));
        // Makes ECDH_compute_key multiply by the cofactor as well. On the binary curves, whose
        // cofactor is not 1, the plain product would be another point and the secrets would
        // differ.
        EC_KEY_set_flags(get(), EC_FLAG_COFACTOR_ECDH);
    }

    EC_KEY* get() const { return m_key.get(); }

    // The form is stored in the key that all callers share, so it is set anew on every call and
    // never relied on from an earlier one.
    ByteString point(point_conversion_form_t form = POINT_CONVERSION_UNCOMPRESSED) const {
        EC_KEY_set_conv_form(get(), form);
        return toDer<i2o_ECPublicKey>(get());
    }

private:
    Owned<EC_KEY, EC_KEY_free> m_key;
};

ByteString publicKeyOf(ByteView point) {
    return tlv(0x03, {hex("00"), point});
}

TEST(EcPeer, MultiplesAndTheirEncodingsAgreeWithOpenSsl) {
    for (const Curve& curve : kCurves) {
        SCOPED_TRACE(OBJ_nid2sn(curve.nid));
        const auto ours = ZephCurve::create(curve.id);
        const ZephBigNum& n = ours->order();
        // n - 1 gives the negative of the generator, and 2^160 is a scalar with a single bit set
        // that is still below the order of every curve in the table.
        for (const ZephBigNum& k : {ZephBigNum(1), ZephBigNum(1) << 160, n / 3, n / 5, n / 7, n >> 1, n - 2, n - 1}) {
            const PeerKey peer(curve, k);
            const EcPoint point = ours->baseMul(k);
            EXPECT_EQ(ours->encodePoint(point).view(), peer.point());
            EXPECT_EQ(ours->decodePoint(peer.point(POINT_CONVERSION_COMPRESSED)), point);
        }

        const auto group = own<EC_GROUP_free>(EC_GROUP_new_by_curve_name(curve.nid));
        const auto point = own<EC_POINT_free>(EC_POINT_new(group.get()));
        EXPECT_TRUE(BN_is_word(EC_GROUP_get0_cofactor(group.get()), ours->cofactor()));
        for (Limb x = 1; x < 12; ++x) {  // about half of all x belong to no point
            // The prefix 03 asks for the point with the other choice of y than 02. x is padded to
            // the field length because OpenSSL refuses a compressed point of any other size, which
            // would hide its verdict on x.
            const ByteString encoded = hex("03") += NumberBytes::of(x, ours->fieldLength());
            EXPECT_EQ(ours->decodePoint(encoded).has_value(),
                      EC_POINT_oct2point(group.get(), point.get(), encoded.data(), encoded.size(), nullptr) == 1);
        }
    }
}

TEST(EcPeer, KeysSignaturesAndAgreementsWorkWithOpenSsl) {
    for (const Curve& curve : kCurves) {
        SCOPED_TRACE(OBJ_nid2sn(curve.nid));
        const EngineKeyPair keys = engineKeyPair(curve.ecdsa);
        const PeerKey same(curve, bigNum(derContents(keys.privateKey)));
        EXPECT_EQ(keys.publicKey, publicKeyOf(same.point()));

        const Digest digest = Hash::digest(curve.hash, "m");
        const ByteString ours = engineSign(keys.privateKey, curve.ecdsa, "m").bytes;
        EXPECT_EQ(ECDSA_verify(0, digest.data(), digest.size(), ours.data(), ours.size(), same.get()), 1);
        const auto theirs = own<ECDSA_SIG_free>(ECDSA_do_sign(digest.data(), digest.size(), same.get()));
        EXPECT_EQ(ZCRV_VerifyData(keys.publicKey, curve.ecdsa, toDer<i2d_ECDSA_SIG>(theirs.get()), "m"), 0);

        if (!curve.ecdh) continue;
        // The first key was made for ECDSA and the second for ECDH. Both serve the agreement,
        // since a key is only a scalar and a point on the curve.
        const PeerKey other(curve, bigNum(derContents(engineKeyPair(*curve.ecdh).privateKey)));
        // Without a derivation function OpenSSL writes the bare x coordinate, at most 21 octets
        // for the curves that have an ECDH algorithm.
        u8 secret[32];
        const int size =
            ECDH_compute_key(secret, sizeof secret, EC_KEY_get0_public_key(same.get()), other.get(), nullptr);
        requireLibcrypto(size > 0);
        EXPECT_EQ(engineAgree(keys.privateKey, *curve.ecdh, publicKeyOf(other.point())).bytes, ByteView(secret, size));
    }
}

TEST(EcPeer, NistVerdicts) {
    const std::map<std::string, const Curve*> sections = {{"K-163,SHA-1", &kCurves[0]},
                                                          {"K-233,SHA-256", &kCurves[3]},
                                                          {"B-233,SHA-256", &kCurves[4]},
                                                          {"P-224,SHA-256", &kCurves[5]}};
    std::vector<TestVector> vectors = readVectors("asymmetric/ECDSA/FIPS_186-3/SigVer.rsp");
    // Sections for other curves or hashes must go, as sections.at below would throw for them. The
    // check that follows keeps an empty list from passing as a success.
    std::erase_if(vectors, [&](const TestVector& vector) { return !sections.contains(vector.section); });
    ASSERT_FALSE(vectors.empty());
    onEveryCpuPath([&] {
        for (const TestVector& vector : vectors) {
            const Curve& curve = *sections.at(vector.section);
            const auto number = [&](const char* name) { return bigNum(vector.bytes(name)); };
            const ByteString key = publicKeyOf(ZephCurve::create(curve.id)->encodePoint({number("Qx"), number("Qy")}));
            EXPECT_EQ(ZCRV_VerifyData(key, curve.ecdsa, derBigNums({number("R"), number("S")}), vector.bytes("Msg")),
                      vector.text("Result").starts_with('P') ? 0 : 3116)
                << vector.origin;
        }
    });
}

}  // namespace
}  // namespace Halyard::test
