#include "NvProcess/cert/PGeneralNameUtil.h"

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/vid/RVID.h"
#include "ASN1Pkix/x509/RAnotherName.h"
#include "ASN1Pkix/x509/RGeneralName.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/OidNames.h"
#include "NvProcess/keys/PIdentifyDataUtil.h"
#include "Util/Format.h"

namespace Halyard {

namespace {

constexpr size_t kIpv4Size = 4;
constexpr size_t kIpv6Size = 16;

constexpr OidName kOtherNameTypes[] = {
    {oid::kIdentifyData, "identifyData"}, {oid::kCommonName, "cn"},
    {oid::kSerialNumber, "일련번호"},     {oid::kCountryName, "c"},
    {oid::kOrganizationName, "o"},        {oid::kOrganizationalUnitName, "ou"},
};

constexpr OidName kVidHashes[] = {
    {oid::kSha1, "SHA1"},
    {oid::kSha256, "SHA256"},
    {oid::kMd5, "MD5"},
    {oid::kHas160, "HAS160"},
};

/// A name constraint has a mask after the address (RFC 5280, 4.2.1.10).
ByteString addressText(ByteView octets) {
    DisplayText text;
    switch (octets.size()) {
        case kIpv4Size:
            for (const u8 octet : octets) text.addEntry({formatText("%d", octet)}, ".");
            break;
        case kIpv6Size:
            for (size_t i = 0; i < kIpv6Size; i += 2)
                text.addEntry({formatText("%x", octets[i] << 8 | octets[i + 1])}, ":");
            break;
        case 2 * kIpv4Size:
        case 2 * kIpv6Size:
            text.add({addressText(octets.first(octets.size() / 2)), "/", addressText(octets.from(octets.size() / 2))});
            break;
        default: return toHex(octets);
    }
    return text.take();
}

/// A tagged element as the SEQUENCE of its content.
ByteString asSequence(ByteView element) {
    ByteString sequence(element);
    if (!sequence.empty()) sequence[0] = ber::identifier(Tag::Sequence);
    return sequence;
}

}  // namespace

GeneralNameText GeneralNameText::of(RGeneralName& name) {
    const unsigned choice = name.m_ucBitMask;
    switch (choice) {
        case RGeneralName::kRfc822Name: return {choice, "RFC822 Name=", printableValue(name.getRFC822Name())};
        case RGeneralName::kDnsName: return {choice, "DNS Name=", printableValue(name.getDNSName())};
        case RGeneralName::kDirectoryName: {
            const ByteString& dn = name.getDNformDirectoryName();
            GeneralNameText text{
                .choice = choice, .label = "디렉토리 주소:\r\n\t", .value = printableValue(dn), .address = dn};
            text.directoryName = ASN1Object::contentOf(name.m_alternative);  // [4] EXPLICIT Name
            return text;
        }
        case RGeneralName::kUniformResourceIdentifier: {
            const ByteString& uri = name.getUniformResourceIdentifier();
            return {.choice = choice, .label = "URL=", .value = printableValue(uri), .address = uri};
        }
        case RGeneralName::kIpAddress: return {choice, "IP Address=", addressText(name.getIPAddress())};
        case RGeneralName::kRegisteredId: return {choice, "Registered ID=", name.getRegisteredID()};
        default: return {choice, "Other Name:\r\n", name.m_alternative};
    }
}

bool GeneralNameText::isOtherName() const {
    return choice == RGeneralName::kOtherName;
}

int PGeneralNameUtil::parseGeneralName(ByteView der, GeneralNameText& name) {
    enter();
    RGeneralName record;
    if (record.fromASN1Object(der) != 0) return fail(1, "generalName", record);
    name = GeneralNameText::of(record);
    return record.status() == 0 ? 0 : fail(5, "generalName", record);
}

int PGeneralNameUtil::parseOtherName(ByteView der, ByteString& text) {
    enter();
    RAnotherName name;
    if (name.fromASN1Object(asSequence(der)) != 0) return fail(1, "anotherName", name);
    ASN1Object wrapper;
    if (wrapper.fromASN1Object(asSequence(name.m_value)) != 0) return fail(2, "asnObj", wrapper);
    const ByteString& type = name.getTypeId();
    const ByteView value = wrapper.getValue();

    if (ByteString realName, vid;
        type.text() == oid::kIdentifyData && PIdentifyDataUtil().parseIdentifyData(value, realName, vid) == 0) {
        return describeIdentity(realName, vid, text);
    }
    text = ByteString::concat({"     ", nameOf(type, kOtherNameTypes, type), "=", toHex(value)});
    return 0;
}

int PGeneralNameUtil::describeIdentity(ByteView realName, ByteView vidDer, ByteString& text) {
    DisplayText lines;
    lines.addEntry({"     identifyData:"});
    lines.addEntry({"          실명=", printableValue(realName)});
    if (!vidDer.empty()) {
        RVID vid;
        if (vid.fromASN1Object(vidDer, Copy::No) != 0) return fail(3, "vid", vid);
        const ByteString& hash = vid.m_hashAlg.getAlgorithm();
        if (vid.m_hashAlg.status() != 0) return fail(4, "vid", vid.m_hashAlg);

        lines.addEntry({"          VID:"});
        lines.addEntry({"             해쉬 알고리즘=", nameOf(hash, kVidHashes, hash)});
        lines.addEntry({"             virtualID=", toHex(vid.m_virtualID.getValue())});
    }
    text = lines.take();
    return 0;
}

}  // namespace Halyard
