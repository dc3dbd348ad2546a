/*
 * Walks the distribution points of an extension in order, writing display text for them and
 * collecting the first locations in parallel lists. parseCRLDistributionPoint clears the lists and
 * hands the points one by one to makeDistributionPointMessage, which has addFullName, addReasons
 * and addCrlIssuer read the parts that are present. The same index in m_bsURL and in the other
 * lists means the same location, so whatever adds to one must add to all. What is known of the
 * current point passes between the methods in members.
 */
#include "NvProcess/cert/PCRLDistPointsUtil.h"

#include "ASN1Pkix/x509/extensions/RCRLDistPointsSyntax.h"
#include "ASN1Pkix/x509/extensions/RDistributionPoint.h"
#include "NvProcess/cert/DisplayText.h"
#include "NvProcess/cert/PGeneralNameUtil.h"
#include "Util/Format.h"

namespace Halyard {

namespace {

/// Shows one list of names: only the first has a label, and directory names are indented further.
class NameList {
public:
    NameList(DisplayText& text, const char* labelIndent, const char* directoryIndent)
        : m_text(text), m_labelIndent(labelIndent), m_directoryIndent(directoryIndent) {}

    /// Shows every name in turn and hands it to `keep`. False when `reader` cannot read one; its chain tells why.
    template <class Keep>
    bool addAll(const RGeneralNames& names, PGeneralNameUtil& reader, const Keep& keep) {
        for (const ByteView der : names) {
            GeneralNameText name;
            if (reader.parseGeneralName(der, name) != 0) return false;
            // Shown before it is kept, since `keep` may move the strings out of the name.
            add(name);
            keep(name);
        }
        return true;
    }

private:
    void add(const GeneralNameText& name) {
        if (std::exchange(m_labelled, true)) {
            m_text.add({kLineEnd});
        } else {
            m_text.add({m_labelIndent, name.label});
        }
        m_text.add({name.choice == RGeneralName::kDirectoryName ? m_directoryIndent : "", name.printable()});
    }

    DisplayText& m_text;
    const char* m_labelIndent;
    const char* m_directoryIndent;
    // Lasts as long as the object, so a new list of names needs a new NameList to get its label.
    bool m_labelled = false;
};

}  // namespace

// `text` is set only after all points were read, so on failure it keeps its old content. The lists
// may be partly filled by then and are to be read only after 0.
int PCRLDistPointsUtil::parseCRLDistributionPoint(ByteView extnValue, ByteString& text) {
    enter();
    m_bsURL.clear();
    m_directoryNames.clear();
    m_addresses.clear();
    m_reasons.clear();
    m_crlIssuers.clear();
    m_crlIssuerNames.clear();
    m_points.clear();
    RCRLDistPointsSyntax points;
    if (points.fromWholeASN1Object(extnValue, Copy::No) != 0) return fail(1, "crlDistributionPointsSyntax", points);

    DisplayText lines;
    for (int i = 0; i < points.count(); ++i) {
        if (makeDistributionPointMessage(i + 1, points[i], lines) != 0) return fail(3, "tihs", *this);
    }
    text = lines.take();
    return 0;
}

int PCRLDistPointsUtil::makeDistributionPointMessage(int number, ByteView der, DisplayText& text) {
    const MethodScope scope(*this);
    RDistributionPoint point;
    if (point.fromASN1Object(der, Copy::No) != 0) return fail(1, "distributionPoint", point);
    // RFC 5280, 4.2.1.13: a point without reasons serves every one; one with them, those alone.
    m_pointReasons =
        point.has(RDistributionPoint::kHasReasons) ? reasonMaskOf(point.m_reasons.getBitString()) : kEveryReason;
    text.addEntry({formatText("[%d] CRL Distribution Point\r\n", number)});

    // A point may lack a name, or give it relative to the issuer. It then adds no location, yet
    // its reasons and CRL issuer are still read and can still fail it.
    if (point.has(RDistributionPoint::kHasDistributionPoint)) {
        text.add({"     Distribution Point Name:\r\n"});
        if (point.m_distributionPoint.m_ucBitMask != RDistributionPointName::kFullName) {
            text.add({"\t     Issuer RDN \r\n"});
        } else if (const int code = addFullName(point.m_distributionPoint.m_fullName, text)) {
            return code;
        }
    }
    if (point.has(RDistributionPoint::kHasReasons)) {
        if (const int code = addReasons(point, text)) return code;
    }
    // Cleared for each point because addCrlIssuer runs only where the field is present; otherwise
    // a point without one would take over the issuer of the point before.
    m_bsCRLIssuer.clear();
    m_crlIssuerName.clear();
    m_hasCrlIssuer = false;
    if (point.has(RDistributionPoint::kHasCrlIssuer)) {
        if (const int code = addCrlIssuer(point.m_cRLIssuer, text)) return code;
    }
    // The point's locations, kept as its full name was read, carry its issuer and the point itself along.
    while (m_points.size() < m_bsURL.size()) {
        // With two names in the first point and one in the second, m_points grows from 0 to 2,
        // then from 2 to 3.
        m_points.emplace_back(der);
        m_crlIssuers.push_back(m_bsCRLIssuer);
        m_crlIssuerNames.push_back(m_crlIssuerName);
    }
    return 0;
}

int PCRLDistPointsUtil::addFullName(const RGeneralNames& names, DisplayText& text) {
    text.add({"\t     Full Name: \r\n"});
    PGeneralNameUtil reader;
    const auto keepLocation = [&](GeneralNameText& name) {
        // The limit counts across all points; names beyond it are still read and shown, but not
        // kept.
        if (m_bsURL.size() == kMaxLocations) return;
        const bool hasAddress =
            name.choice == RGeneralName::kUniformResourceIdentifier || name.choice == RGeneralName::kDirectoryName;
        // This has to come before the next line, which moves the value away: for other kinds of
        // name the address is a copy of it.
        m_addresses.push_back(hasAddress ? std::move(name.address) : name.value);
        m_bsURL.push_back(std::move(name.value));
        m_directoryNames.push_back(std::move(name.directoryName));
        m_reasons.push_back(m_pointReasons);
    };
    NameList list(text, "\t          ", "               ");
    return list.addAll(names, reader, keepLocation) ? 0 : fail(3, "generalNameUtil", reader);
}

int PCRLDistPointsUtil::addReasons(RDistributionPoint& point, DisplayText& text) {
    // A name's position is its bit number in ReasonFlags, so bit 1 is keyCompromise and bit 8
    // aACompromise; the order must not change.
    static constexpr const char* kReasons[] = {
        "unused",       "keyCompromise",        "cACompromise",    "affiliationChanged",
        "superseded",   "cessationOfOperation", "certificateHold", "privilegeWithdrawn",
        "aACompromise",
    };
    const ByteString reasons = namesOfBits(point.getReasons(), kReasons);
    if (point.status() != 0) return fail(4, "distributionPoint", point);
    text.add({"\r\n     CRL Reason="});
    if (!reasons.empty()) text.add({" ", reasons, " "});
    return 0;
}

// Of several directory names the last is kept; names of other kinds are only shown. A list without
// a directory name gives 5, which parseCRLDistributionPoint reports as 3.
int PCRLDistPointsUtil::addCrlIssuer(const RGeneralNames& names, DisplayText& text) {
    text.add({"\r\n     CRL Issuer:\r\n"});
    PGeneralNameUtil reader;
    const auto keepDirectoryName = [&](GeneralNameText& name) {
        if (name.choice != RGeneralName::kDirectoryName) return;
        m_bsCRLIssuer = std::move(name.address);  // as written: it is looked up, not shown
        m_crlIssuerName = std::move(name.directoryName);
        m_hasCrlIssuer = true;
    };
    NameList list(text, "\t     ", "          ");
    if (!list.addAll(names, reader, keepDirectoryName)) return fail(3, "generalNameUtil", reader);
    return m_hasCrlIssuer ? 0 : fail(5, "m_bsCRLIssuer", "The ");
}

}  // namespace Halyard
