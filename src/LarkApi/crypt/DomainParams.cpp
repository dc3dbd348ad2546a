/*
 * Holds two fixed sets of KCDSA domain parameters as hex text and converts the requested set to
 * bytes on each call. The size of p in bits selects the set, and a size without one yields three
 * empty strings instead of an error.
 */
#include "LarkApi/crypt/DomainParams.h"

namespace Halyard {
namespace {

// `bits` is the search key and must agree with the length of p: 1024 bits are 256 hex digits, 2048
// bits are 512.
struct HexDomain {
    int bits;
    const char* p;
    const char* q;
    const char* g;
};

// The three values of a row belong together, since g has order q modulo p; none can be replaced on
// its own. Here q has 160 bits beside the smaller p and 256 beside the larger.
constexpr HexDomain kDomains[] = {
    {
        .bits = 1024,
        .p = "940f2886f849956805be4d218f448ab5aa0877beb6a54c783676dcca03aae5f9"
             "ff6de10b13c0c30902053910a333d6c07a7a1652ffd3ff7576f8c1943f42950b"
             "968b889a31cef1184d1d17fde6a54b03c303155d4e3b7eaa4ed8605388c2a94e"
             "bd824cb0d0fba7f6c8583daad73e5e07ec4198a7f8499daf04474d590460cda3",
        .q = "f16ef4500e045f30ca486848b02e9a0ebdbcb44b",
        .g = "8c7c44bbcf8c1cd086c7be59f4aa45e07e53c34303e7bbee8e6006729ef2ff77"
             "28e693afb66f00ce7dcdad5f5ba1d4b9d93b03553d2f2cecf34ec084a8f5fc6e"
             "f44c3119bec4baff8fa989af3e87034dfd61e4e9ceab6331d628478244795924"
             "c25781ecf0f8ee5ce8118b8f69a321ccfec99629c067f9ba3225282abcf2e32a",
    },
    {
        .bits = 2048,
        .p = "b934a7b67ee1e104461e493d03d73c2038532d54eeda7f67ea52c72301cb965c"
             "eae63f5e4498a2b5fb535751b70c7f4e526432a5331ae2a16b3b7e578a731ecc"
             "ff44d3a638c7d2b6aa619aba1fdd6707fe97de6765880ac9c57c2566b97a1d46"
             "6a227b02a53a556b1b9a6cf698633dba31760826e3443db6fd3dd2ce707dce00"
             "1640228a9569d0cfa55dea0a9d86b112b1270705dcb90dfc386b8334612ce4a9"
             "4d15fd66a0156d0fe419b64136c82cb24437f31dd7f35cd429f809f0c7bf0b15"
             "cbee1ae5bb27c1bc7221d6587dce8f2f5c3b458bb61934c574808e1deb961974"
             "3ddd86069bf68c6f3a9d24c4346567394c1882eca4e9da2279e0176dc806bedb",
        .q = "b1f757a332bb73d5dc784e54ec983acba61f8c7a20f79a7a0cb6547e5c42d77b",
        .g = "83b26d4d26ad9dbe251bba23af58a7d4a5fe431b22a601da030771847729707a"
             "74e42bc121d917e9b94927e6c6af35f57ea03121ed561acfad06c15d777cc181"
             "43eee1e3c2015177b184f8eace75fac7b40ff1e45812f59fcae49638f4595682"
             "bee21edb617883e4ce8178e73a26e7c6da40fdcc803685330df9119c3d1de036"
             "a9022fa096460cd8d80e31756ec9288236b0bebb879580d53539ca610777ab17"
             "790a5428f816ad28f5f48167c4338d03a515017d2759104a53674edb13c4ab15"
             "5e3c7907688b4fc5fb83231b632ffb04eddd13057f5db534970089dca1c30f74"
             "c55dde6c9eb7a1993e99e31e8d9dd762a21bc65d51784853cc84b971103263a2",
    },
};

// Two digits make one octet, so the 256 digits of the smaller p become 128 octets.
ByteString fromHex(ByteView digits) {
    return ByteString(digits).fromHex();
}

}  // namespace

DomainParams getDomainParams(int bits) {
    for (const HexDomain& domain : kDomains) {
        // The match is exact: 1536 does not round to a neighbour. The values follow the member
        // order of DomainParams.
        if (domain.bits == bits) return {fromHex(domain.p), fromHex(domain.q), fromHex(domain.g)};
    }
    // Callers have to test for empty members, as nothing else tells them that the size is unknown.
    return {};
}

}  // namespace Halyard
