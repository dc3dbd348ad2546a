// Distinguished names: the input as text to parse and compare, and as an encoded name to print and compare.

#include <cstdlib>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"

namespace Halyard {
namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

void exercise(const RRDNSequence& name) {
    ByteString text;
    UDNSettings::RDN2Str(name, text);
    require(text.text().find('\0') == std::string_view::npos);

    RRDNSequence reversed;
    for (int i = name.count() - 1; i >= 0; --i) reversed.addEncoded(name[i]);
    require(UDNSettings::CompareByRDN(name, reversed) == 0);
    require((UDNSettings::CompareBySubtree(name, reversed) == 0) ==
            (UDNSettings::CompareBySubtree(reversed, name) == 0));
    // A name lies within its own subtree.
    require(UDNSettings::CompareBySubtree(name, name) == 0);

    std::vector<ByteView> addresses;
    UDNSettings::IncludeAttributes(oid::kEmailAddress, name, addresses);
}

void fuzz(ByteView input) {
    RRDNSequence name;
    if (UDNSettings::Str2RDN(input, name) != 0) require(name.count() == 0);
    exercise(name);
    if (name.fromASN1Object(input, Copy::No) == 0) exercise(name);

    const ByteView left = input.first(input.size() / 2);
    const ByteView right = input.from(left.size());
    require((UDNSettings::CompareByName(left, right) == 0) == (UDNSettings::CompareByName(right, left) == 0));
}

}  // namespace
}  // namespace Halyard

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Halyard::fuzz({data, size});
    return 0;
}
