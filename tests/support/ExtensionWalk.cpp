/*
 * Walks from an extension to the records nested in it by mutual recursion: read decodes one
 * element into a fresh record, and the visit overload for that record calls its getters and hands
 * nested elements back to read. A table from extension OID to record type picks where to enter. A
 * failure does not stop the walk but is gathered in one flag, so the siblings of a bad element are
 * still read.
 */
#include "support/ExtensionWalk.h"

#include <map>

#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/x509/RExtension.h"
#include "ASN1Pkix/x509/extensions/RAccessDescription.h"
#include "ASN1Pkix/x509/extensions/RAuthorityInfoAccessSyntax.h"
#include "ASN1Pkix/x509/extensions/RAuthorityKeyIdentifier.h"
#include "ASN1Pkix/x509/extensions/RBasicConstraints.h"
#include "ASN1Pkix/x509/extensions/RCRLDistPointsSyntax.h"
#include "ASN1Pkix/x509/extensions/RCertificatePolicies.h"
#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"
#include "ASN1Pkix/x509/extensions/RExtKeyUsageSyntax.h"
#include "ASN1Pkix/x509/extensions/RGeneralSubtree.h"
#include "ASN1Pkix/x509/extensions/RIssuingDistributionPoint.h"
#include "ASN1Pkix/x509/extensions/RNameConstraints.h"
#include "ASN1Pkix/x509/extensions/RPolicyConstraints.h"
#include "ASN1Pkix/x509/extensions/RPolicyInformation.h"
#include "ASN1Pkix/x509/extensions/RPolicyMappings.h"
#include "ASN1Pkix/x509/extensions/RPolicyQualifierInfo.h"
#include "ASN1Pkix/x509/extensions/RUserNotice.h"

namespace Halyard::test {
namespace {

// The flag is the only state and is never set back to true, so a Walker serves one walk.
class Walker {
public:
    bool ok() const { return m_ok; }

    // A record that fails to decode is not visited, and the walk goes on with whatever follows it.
    // Each Record needs a visit overload, even an empty one, or this does not compile.
    template <class Record>
    void read(ByteView der) {
        Record record;
        if (check(record.fromASN1Object(der, Copy::No))) visit(record);
    }

    template <class Element, class List>
    void readEach(const List& list) {
        for (const ByteView element : list) read<Element>(element);
    }

private:
    // Folds a result into the flag, with 0 for success. The return value speaks of this result
    // alone: after the results 0, 5, 0 the flag is false, yet the last call returns true.
    bool check(int result) {
        m_ok = m_ok && result == 0;
        return result == 0;
    }

    void visit(RExtension& extension) {
        static const std::map<std::string_view, void (Walker::*)(ByteView)> kSyntaxes = {
            {oid::kAuthorityKeyIdentifier, &Walker::read<RAuthorityKeyIdentifier>},
            {oid::kBasicConstraints, &Walker::read<RBasicConstraints>},
            {oid::kSubjectAltName, &Walker::read<RGeneralNames>},
            {oid::kIssuerAltName, &Walker::read<RGeneralNames>},
            {oid::kCertificateIssuer, &Walker::read<RGeneralNames>},
            {oid::kNameConstraints, &Walker::read<RNameConstraints>},
            {oid::kPolicyConstraints, &Walker::read<RPolicyConstraints>},
            {oid::kPolicyMappings, &Walker::read<RPolicyMappings>},
            {oid::kCertificatePolicies, &Walker::read<RCertificatePolicies>},
            {oid::kCrlDistributionPoints, &Walker::read<RCRLDistPointsSyntax>},
            {oid::kIssuingDistributionPoint, &Walker::read<RIssuingDistributionPoint>},
            {oid::kAuthorityInfoAccess, &Walker::read<RAuthorityInfoAccessSyntax>},
            {oid::kExtKeyUsage, &Walker::read<RExtKeyUsageSyntax>},
        };
        // An OID outside the table is no failure: its value is left undecoded. The status is asked
        // after getExtensionID so that it covers that getter too, and a bad status does not keep
        // the value from being decoded.
        const auto syntax = kSyntaxes.find(extension.getExtensionID().text());
        check(extension.status());
        if (syntax != kSyntaxes.end()) (this->*syntax->second)(extension.m_extnValue.getValue());
    }

    void visit(RGeneralName& name) {
        ByteString typeId;
        // The mask says which choice was decoded, and so which getter fits; a choice not listed
        // goes to the URI getter. The values are dropped, and the status asked afterwards is what
        // counts.
        switch (name.m_ucBitMask) {
            case RGeneralName::kOtherName: name.getOtherName(typeId); break;
            case RGeneralName::kRfc822Name: name.getRFC822Name(); break;
            case RGeneralName::kDnsName: name.getDNSName(); break;
            case RGeneralName::kDirectoryName: name.getDNformDirectoryName(); break;
            case RGeneralName::kIpAddress: name.getIPAddress(); break;
            case RGeneralName::kRegisteredId: name.getRegisteredID(); break;
            default: name.getUniformResourceIdentifier();
        }
        check(name.status());
    }

    void visit(RAuthorityKeyIdentifier& identifier) {
        identifier.getAuthorityCertSerialNumber();
        check(identifier.status());
        visit(identifier.m_authorityCertIssuer);
    }

    void visit(RNameConstraints& constraints) {
        readEach<RGeneralSubtree>(constraints.m_permittedSubtrees);
        readEach<RGeneralSubtree>(constraints.m_excludedSubtrees);
    }

    void visit(RPolicyMappings& mappings) {
        ByteString issuer, subject;
        // This getter returns a result of its own, so each pair is checked directly, and a bad
        // pair does not end the loop.
        for (int i = 0; i < mappings.count(); ++i) check(mappings.getPolicyMapping(i, issuer, subject));
    }

    void visit(RPolicyInformation& policy) {
        policy.getPolicyIdentifier();
        check(policy.status());
        readEach<RPolicyQualifierInfo>(policy.m_policyQualifiers);
    }

    void visit(RPolicyQualifierInfo& info) {
        // Only a user notice is decoded further; the qualifier of another policy qualifier, such
        // as a CPS URI, is left as it is.
        if (info.getPolicyQualifierId().text() == oid::kQtUserNotice) read<RUserNotice>(info.m_qualifier);
    }

    void visit(RUserNotice& notice) {
        // The reference is optional, and its numbers are read only if it is present.
        if (!notice.has(RUserNotice::kHasNoticeRef)) return;
        RNoticeReference& reference = notice.m_noticeRef;
        int number = 0;
        for (int i = 0; i < reference.m_noticeNumbers.count(); ++i) check(reference.getNoticeNumber(i, number));
    }

    void visit(RDistributionPoint& point) {
        visit(point.m_distributionPoint.m_fullName);
        visit(point.m_cRLIssuer);
        // Reasons are optional too: asking only when they are present keeps their absence from
        // being taken for an error.
        if (point.has(RDistributionPoint::kHasReasons)) point.getReasons();
        check(point.status());
    }

    void visit(RExtKeyUsageSyntax& purposes) {
        for (int i = 0; i < purposes.count(); ++i) {
            purposes.getOid(i);
            check(purposes.status());
        }
    }

    void visit(RGeneralNames& names) { readEach<RGeneralName>(names); }
    void visit(RGeneralSubtree& subtree) { visit(subtree.m_base); }
    void visit(RCertificatePolicies& policies) { readEach<RPolicyInformation>(policies); }
    void visit(RCRLDistPointsSyntax& points) { readEach<RDistributionPoint>(points); }
    void visit(RIssuingDistributionPoint& point) { visit(point.m_distributionPoint.m_fullName); }
    void visit(RAuthorityInfoAccessSyntax& accesses) { readEach<RAccessDescription>(accesses); }
    void visit(RAccessDescription& access) { visit(access.m_accessLocation); }
    // Nothing is nested in these two that needs another read, but read calls visit for them as
    // well, so the overloads have to exist.
    void visit(RBasicConstraints&) {}
    void visit(RPolicyConstraints&) {}

    bool m_ok = true;
};

}  // namespace

bool walkExtensions(const RExtensions& extensions) {
    // Without extensions nothing can fail, and the answer is true.
    Walker walker;
    walker.readEach<RExtension>(extensions);
    return walker.ok();
}

}  // namespace Halyard::test
