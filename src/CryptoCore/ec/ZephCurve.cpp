/*
 * Builds the elliptic curve that an identifier names, and turns its points into bytes and back.
 * The domain parameters are kept as hexadecimal text, which hex parses when create picks a set and
 * hands it to a BinaryCurve or a PrimeCurve. encodePoint and decodePoint serve both kinds: they
 * settle the layout and the lengths here, and leave the range check, the curve equation and the
 * recovery of y to the subclass through private virtual functions.
 */
#include "CryptoCore/ec/ZephCurve.h"

#include "CryptoCore/ec/BinaryCurve.h"
#include "CryptoCore/ec/PrimeCurve.h"

namespace Halyard {
namespace {

// The first byte of an encoded point. In the compressed forms it also carries the bit that picks
// y: 2 when it is clear, 3 when it is set.
enum PointForm : u8 { kCompressedEven = 2, kCompressedOdd = 3, kUncompressed = 4 };

/// Upper-case digits.
ZephBigNum hex(std::string_view digits) {
    // A digit that lands beyond the fourth limb makes at() throw, so a longer constant needs a
    // larger array.
    std::array<Limb, 4> limbs{};
    size_t position = 4 * digits.size();
    for (const char digit : digits) {
        // The first digit is the most significant. For "1F" position starts at 8 and falls to 4
        // and then 0, which gives 1 << 4 | 15 = 31.
        position -= 4;
        // A lower-case letter would break this: 'a' gives 42, which no longer fits in four bits
        // and spills into the digit above.
        const Limb value = digit <= '9' ? digit - '0' : digit - 'A' + 10;
        limbs.at(position / kLimbBits) |= value << position % kLimbBits;
    }
    return ZephBigNum::fromLimbs(limbs);
}

// In a binary field, bit i of the modulus stands for x^i. The leading 8 is x^163 here, and the
// final C9 is x^7 + x^6 + x^3 + 1.
CurveParameters zephCurveSect163k1() {
    return {
        .modulus = hex("800000000000000000000000000000000000000C9"),
        .a = 1,
        .b = 1,
        .generator = {hex("2FE13C0537BBC11ACAA07D793DE4E6D5E5C94EEE8"),
                      hex("289070FB05D38FF58321F2E800536D538CCDAA3D9")},
        .order = hex("4000000000000000000020108A2E0CC0D99F8A5EF"),
        .cofactor = 2,
    };
}

CurveParameters zephCurveC2pnb163v1() {
    return {
        .modulus = hex("80000000000000000000000000000000000000107"),
        .a = hex("72546B5435234A422E0789675F432C89435DE5242"),
        .b = hex("C9517D06D5240D3CFF38C74B20B6CD4D6F9DD4D9"),
        .generator = {hex("7AF69989546103D79329FCC3D74880F33BBE803CB"),
                      hex("1EC23211B5966ADEA1D3F87F7EA5848AEF0B7CA9F")},
        .order = hex("400000000000000000001E60FC8821CC74DAEAFC1"),
        .cofactor = 2,
    };
}

// The prime is 2^160 - 2^31 - 1, and a is the prime minus 3. The order has 161 bits, so a scalar
// can take 21 bytes where a coordinate takes 20.
CurveParameters zephCurveSecp160r1() {
    return {
        .modulus = hex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7FFFFFFF"),
        .a = hex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7FFFFFFC"),
        .b = hex("1C97BEFC54BD7A8B65ACF89F81D4D4ADC565FA45"),
        .generator = {hex("4A96B5688EF573284664698968C38BB913CBFC82"), hex("23A628553168947D59DCC912042351377AC5FB32")},
        .order = hex("100000000000000000001F4C8F927AED3CA752257"),
        .cofactor = 1,
    };
}

// The order times the cofactor is close to 2^233, the size of the field, so a cofactor of 4 leaves
// the order with 232 bits.
CurveParameters zephCurveSect233k1() {
    return {
        .modulus = hex("20000000000000000000000000000000000000004000000000000000001"),
        .a = 0,
        .b = 1,
        .generator = {hex("17232BA853A7E731AF129F22FF4149563A419C26BF50A4C9D6EEFAD6126"),
                      hex("1DB537DECE819B7F70F555A67C427A8CD9BF18AEB9B56E0C11056FAE6A3")},
        .order = hex("8000000000000000000000000000069D5BB915BCD46EFB1AD5F173ABDF"),
        .cofactor = 4,
    };
}

CurveParameters zephCurveSect233r1() {
    return {
        .modulus = hex("20000000000000000000000000000000000000004000000000000000001"),
        .a = 1,
        .b = hex("66647EDE6C332C7F8C0923BB58213B333B20E9CE4281FE115F7D8F90AD"),
        .generator = {hex("FAC9DFCBAC8313BB2139F1BB755FEF65BC391F8B36F8F8EB7371FD558B"),
                      hex("1006A08A41903350678E58528BEBF8A0BEFF867A7CA36716F7E01F81052")},
        .order = hex("1000000000000000000000000000013E974E72F8A6922031D2603CFE0D7"),
        .cofactor = 2,
    };
}

CurveParameters zephCurveSecp224r1() {
    return {
        .modulus = hex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF000000000000000000000001"),
        .a = hex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFE"),
        .b = hex("B4050A850C04B3ABF54132565044B0B7D7BFD8BA270B39432355FFB4"),
        .generator = {hex("B70E0CBD6BB4BF7F321390B94A03C1D356C21122343280D6115C1D21"),
                      hex("BD376388B5F723FB4C22DFE6CD4375A05A07476444D5819985007E34")},
        .order = hex("FFFFFFFFFFFFFFFFFFFFFFFFFFFF16A2E0B8F03E13DD29455C5C2A3D"),
        .cofactor = 1,
    };
}

}  // namespace

std::unique_ptr<ZephCurve> ZephCurve::create(CurveId id) {
    switch (id) {
        case CurveId::Sect163k1: return std::make_unique<BinaryCurve>(zephCurveSect163k1());
        case CurveId::C2pnb163v1: return std::make_unique<BinaryCurve>(zephCurveC2pnb163v1());
        case CurveId::Secp160r1: return std::make_unique<PrimeCurve>(zephCurveSecp160r1());
        case CurveId::Sect233k1: return std::make_unique<BinaryCurve>(zephCurveSect233k1());
        case CurveId::Sect233r1: return std::make_unique<BinaryCurve>(zephCurveSect233r1());
        case CurveId::Secp224r1: return std::make_unique<PrimeCurve>(zephCurveSecp224r1());
    }
    // Reached when id holds a value that is none of the enumerators.
    return nullptr;
}

NumberBytes ZephCurve::encodePoint(const EcPoint& p) const {
    const size_t width = fieldLength();
    // The form byte and two coordinates of fixed width: 1 + 2 * 21 = 43 bytes for a 163-bit field.
    // Infinity comes out as the form byte and zeros, which decodePoint does not take back.
    NumberBytes encoded = NumberBytes::zeros(1 + 2 * width);
    encoded.span().front() = kUncompressed;
    p.x.toBytes(encoded.span().subspan(1, width));
    p.y.toBytes(encoded.span().last(width));
    return encoded;
}

std::optional<EcPoint> ZephCurve::decodePoint(ByteView encoded) const {
    const size_t width = fieldLength();
    const ZephBigNum x = ZephBigNum::fromBoundedBytes(encoded.sub(1, width));
    // The range check precedes decompress and isOnCurve, so both get an x that belongs to the
    // field.
    if (!isInField(x)) return std::nullopt;

    // The length must match the form exactly. Other first bytes, such as that of the one-byte
    // encoding of infinity, end at the nullopt below.
    if (encoded.size() == 1 + width && (encoded[0] == kCompressedEven || encoded[0] == kCompressedOdd)) {
        if (const std::optional<ZephBigNum> y = decompress(x, encoded[0] == kCompressedOdd)) return EcPoint{x, *y};
    } else if (encoded.size() == 1 + 2 * width && encoded[0] == kUncompressed) {
        // Here y comes from the sender, so it needs its own range check and the curve equation.
        // Neither branch tests whether the point lies in the subgroup of the generator.
        const EcPoint p{x, ZephBigNum::fromBoundedBytes(encoded.last(width))};
        if (isInField(p.y) && isOnCurve(p)) return p;
    }
    return std::nullopt;
}

}  // namespace Halyard
