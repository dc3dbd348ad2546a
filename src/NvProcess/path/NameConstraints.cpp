// Collecting name constraints, and holding the names of a certificate against them (RFC 3280, 4.2.1.11).

#include <algorithm>

#include "ASN1/ASN1IA5String.h"
#include "ASN1/ASN1UTF8String.h"
#include "ASN1Pkix/Oids.h"
#include "ASN1Pkix/name/UDNSettings.h"
#include "ASN1Pkix/x509/RGeneralNames.h"
#include "ASN1Pkix/x509/extensions/RGeneralSubtree.h"
#include "ASN1Pkix/x509/extensions/RGeneralSubtrees.h"
#include "NvProcess/path/PRFC3280_PathValidation.h"
#include "Util/Format.h"

namespace Halyard {
namespace {

/// A form other than directoryName whose subtrees are supported.
struct ValueForm {
    unsigned form;
    // The getter returns a reference, not a code, so a failure shows only in the name's status()
    // after the call.
    const ByteString& (RGeneralName::*read)();
    int altNameSite;  ///< where an alternative name of the form fails to be read
};
constexpr ValueForm kValueForms[] = {
    {RGeneralName::kRfc822Name, &RGeneralName::getRFC822Name, 7},
    {RGeneralName::kDnsName, &RGeneralName::getDNSName, 8},
    {RGeneralName::kUniformResourceIdentifier, &RGeneralName::getUniformResourceIdentifier, 10},
    {RGeneralName::kIpAddress, &RGeneralName::getIPAddress, 11},
};

// Null for directoryName as well as for unsupported forms, so callers have to test for
// directoryName themselves before they take null for a refusal.
const ValueForm* findValueForm(unsigned form) {
    const auto* found = std::find_if(std::begin(kValueForms), std::end(kValueForms),
                                     [&](const ValueForm& entry) { return entry.form == form; });
    return found == std::end(kValueForms) ? nullptr : found;
}

/// Every emailAddress of a subject; false when one cannot be read.
bool readMailboxes(const RRDNSequence& subject, std::vector<ConstrainedName>& mailboxes) {
    std::vector<ByteView> values;
    if (UDNSettings::IncludeAttributes(oid::kEmailAddress, subject, values) != 0) return false;
    for (const ByteView der : values) {
        ASN1IA5String ia5;
        ASN1UTF8String utf8;
        const bool isIa5 = ia5.fromASN1Object(der, Copy::No) == 0;
        // IA5String is tried first and UTF8String second; a value of any other type fails the
        // whole subject, not just this mailbox.
        if (!isIa5 && utf8.fromASN1Object(der, Copy::No) != 0) return false;
        const ByteView text = isIa5 ? ia5.getValue() : utf8.getValue();
        // Each address becomes an rfc822Name, so that the mailbox subtrees apply to it. An empty
        // value yields no mailbox and is not tested.
        if (!text.empty()) mailboxes.push_back({.form = RGeneralName::kRfc822Name, .value = ByteString(text)});
    }
    return true;
}

// The wording for the last certificate of the path and for those above it. checkName chooses by
// isLast() alone, so the VerifyRange has no influence on it.
struct UserMessage {
    const char* endEntity;
    const char* ca;
};
constexpr UserMessage kSubjectUnmet{"발급자가 요구하는 이름 형식을 가지고 있지 않습니다.",
                                    "상위 인증서가 요구하는 이름 형식을 가지고 있지 않은 발급자 인증서가 있습니다."};
constexpr UserMessage kSubjectExcluded{"발급자가 금지하는 이름 형식을 가지고 있습니다.",
                                       "상위 인증서가 금지하는 이름 형식을 가지고 있는 발급자 인증서가 있습니다."};
constexpr UserMessage kAltNameUnmet{
    "발급자가 요구하는 형식의 주체대체이름을 가지고 있지 않습니다.",
    "상위 인증서가 요구하는 형식의 주체대체이름을 가지고 않은 발급자 인증서가 있습니다."};
constexpr UserMessage kAltNameExcluded{
    "발급자가 금지하는 형식을 가진 주체대체이름이 있습니다.",
    "상위 인증서가 금지하는 형식을 가진 주체대체이름이 있는 발급자 인증서가 있습니다."};

}  // namespace

/// One test of a name, and how its failure is reported.
struct PRFC3280_PathValidation::NameRule {
    enum Subtrees : bool { kPermitted, kExcluded };

    Subtrees subtrees;
    int site;
    const char* field;
    UserMessage userMessage;
};

// Each call opens a set of its own, and checkName wants the name within every set that has its
// form. That intersects the permissions of successive CAs without computing an intersection: if
// one permits "example.com" and the next "a.example.com", then "b.example.com" lies in the first
// set but outside the second, and is refused. Putting both bases into one set would let it pass.
int PRFC3280_PathValidation::modifyPermittedSubtrees(const RGeneralSubtrees& subtrees) {
    enter();
    return readSubtrees(subtrees, permitted_subtrees.emplace_back(), 4, "permittedStr");
}

// The exclusions of all CAs share one set, since a match with any one base is enough to refuse a
// name.
int PRFC3280_PathValidation::modifyExcludedSubtrees(const RGeneralSubtrees& subtrees) {
    enter();
    return readSubtrees(subtrees, excluded_subtrees, 5, "excludedStr");
}

// Decodes each subtree and adds its base to the set. The first one that cannot be read or applied
// fails the call instead of being passed over, because a dropped constraint would let names
// through that the CA meant to refuse. Bases added before the failure stay in the set.
int PRFC3280_PathValidation::readSubtrees(const RGeneralSubtrees& subtrees, GeneralSubtreeSet& set, int nameStep,
                                          const char* nameLabel) {
    for (const ByteView der : subtrees) {
        RGeneralSubtree subtree;
        if (subtree.fromASN1Object(der, Copy::No) != 0) return fail(1, "generalSubtree", subtree);
        RGeneralName& name = subtree.m_base;
        ConstrainedName base;
        base.form = name.m_ucBitMask;

        const ValueForm* valueForm = findValueForm(base.form);
        if (valueForm) {
            base.value = (name.*valueForm->read)();
            if (name.status() != 0) return fail(1, "generalSubtree", name);
        }
        if (base.form == RGeneralName::kDirectoryName) {
            // Copy::No is not passed here, unlike for the subtree: the base stays in the set after
            // the local objects it was read from are gone.
            if (base.directoryName.fromASN1Object(name.m_alternative) != 0) {
                return fail(nameStep, nameLabel, base.directoryName);
            }
        } else if (!valueForm || (base.form == RGeneralName::kIpAddress && !base.isAddressRange())) {
            // Reached by forms outside the table and by an iPAddress base whose length is not 8 or
            // 32 octets, an address with its mask. A bare IPv4 address of 4 octets therefore ends
            // here too, with the same message.
            return fail(2, "generalName", formatText("The generalName type (%u) is not supported.", base.form));
        }
        set.add(std::move(base));
    }
    return 0;
}

// Tests the subject first, then each alternative name in the order of the extension. The first
// failure ends the work, and its code is returned as it came.
int PRFC3280_PathValidation::validateSubjectName() {
    enter();
    if (const int site = validateSubjectDn()) return site;
    if (current().m_subjectAltName.empty()) return 0;

    RGeneralNames names;
    if (names.fromASN1Object(current().m_subjectAltName, Copy::No) != 0) return fail(5, "subjectAltName", names);
    for (const ByteView der : names) {
        if (const int site = validateAltName(der)) return site;
    }
    return 0;
}

int PRFC3280_PathValidation::validateSubjectDn() {
    // Mailbox subtrees matter here too, because the emailAddress attributes of the subject are
    // tested as mailboxes. A subject without RDNs has nothing to place and passes.
    const bool isLimited = isConstrained(RGeneralName::kDirectoryName) || isConstrained(RGeneralName::kRfc822Name);
    if (!isLimited || current().tbs().m_subject.count() == 0) return 0;

    ConstrainedName subject;
    subject.form = RGeneralName::kDirectoryName;
    subject.directoryName = current().tbs().m_subject;
    if (const int site = checkName(subject, subject, {NameRule::kPermitted, 2, "Subject", kSubjectUnmet})) return site;

    std::vector<ConstrainedName> mailboxes;
    // The attributes are read only if some subtree restricts mailboxes. Otherwise the list stays
    // empty, both loops below do nothing, and an unreadable emailAddress goes unreported.
    if (isConstrained(RGeneralName::kRfc822Name) && !readMailboxes(subject.directoryName, mailboxes)) {
        return fail(3, "UDNSettings::IncludeAttribute", "The SubjectDN is wrong format.");
    }
    constexpr NameRule kMailboxPermitted{NameRule::kPermitted, 4, "Subject", kSubjectUnmet};
    for (const ConstrainedName& mailbox : mailboxes) {
        if (const int site = checkName(mailbox, subject, kMailboxPermitted)) return site;
    }

    // Exclusions come after all the permissions, so a subject that breaks both kinds is reported
    // as unmet.
    constexpr NameRule kNotExcluded{NameRule::kExcluded, 4, "Subject", kSubjectExcluded};
    if (const int site = checkName(subject, subject, kNotExcluded)) return site;
    for (const ConstrainedName& mailbox : mailboxes) {
        if (const int site = checkName(mailbox, subject, kNotExcluded)) return site;
    }
    return 0;
}

// Fills a ConstrainedName as its form requires, then tests the permissions before the exclusions.
// The rules start with the codes 15 and 19; a constrained directoryName changes them to 14 and 18.
int PRFC3280_PathValidation::validateAltName(ByteView der) {
    RGeneralName altName;
    if (altName.fromASN1Object(der, Copy::No) != 0) return fail(6, "generalName", altName);
    ConstrainedName name;
    name.form = altName.m_ucBitMask;
    NameRule permitted{NameRule::kPermitted, 15, "SubjectAltName", kAltNameUnmet};
    NameRule notExcluded{NameRule::kExcluded, 19, "SubjectAltName", kAltNameExcluded};

    if (const ValueForm* valueForm = findValueForm(name.form)) {
        name.value = (altName.*valueForm->read)();
        if (altName.status() != 0) return fail(valueForm->altNameSite, "generalName", altName);
        // An empty name cannot be placed: it passes only where nothing constrains its form.
        if (name.value.empty() && !isConstrained(name.form)) return 0;
    } else if (name.form == RGeneralName::kDirectoryName && isConstrained(name.form)) {
        if (name.directoryName.fromASN1Object(altName.m_alternative, Copy::No) != 0) {
            // The code tells which test needed the name first: 12 for the permissions, or 16 when
            // only exclusions restrict directory names.
            return fail(hasPermittedSubtrees(name.form) ? 12 : 16, "subjectAltName", name.directoryName);
        }
        permitted.site = 14;
        notExcluded = {NameRule::kExcluded, 18, "Subject", kAltNameExcluded};
    }
    // A form that is not in the table, or an unconstrained directoryName, arrives with nothing but
    // its form set. No base has that form, so both tests pass without placing the name.
    if (const int site = checkName(name, name, permitted)) return site;
    return checkName(name, name, notExcluded);
}

bool PRFC3280_PathValidation::hasPermittedSubtrees(unsigned form) const {
    return std::any_of(permitted_subtrees.begin(), permitted_subtrees.end(),
                       [&](const GeneralSubtreeSet& set) { return set.constrains(form); });
}

// Runs one rule over the subtrees it concerns and returns 0 or the reported failure. `name` is
// what gets compared and `shown` what the message prints: for a mailbox from the subject that is
// the whole subject.
int PRFC3280_PathValidation::checkName(const ConstrainedName& name, const ConstrainedName& shown,
                                       const NameRule& rule) {
    const bool isExclusion = rule.subtrees == NameRule::kExcluded;
    // The budget is a member, so all names of all certificates of the path draw on the same
    // 1048576 comparisons (1 << 20).
    const ConstrainedName* subtree = isExclusion ? excluded_subtrees.findExcluding(name, &m_nameComparisons) : nullptr;
    for (const GeneralSubtreeSet& set : permitted_subtrees) {
        // Every set has to accept the name. After the first that does not, the others are no
        // longer asked, which keeps the blamed subtree and saves budget.
        if (!isExclusion && !subtree) subtree = set.findUnmet(name, &m_nameComparisons);
    }
    if (!subtree) return 0;
    // When spend() refuses, it sets the remainder to 0, and the subtree handed back is merely the
    // one at hand. The message then names the limit, not that subtree.
    if (m_nameComparisons.isSpent()) {
        return failForUser(isLast() ? rule.userMessage.endEntity : rule.userMessage.ca, rule.site, "nameConstraints",
                           formatText("The names and subtrees of the path take more than %llu comparisons.",
                                      static_cast<unsigned long long>(ComparisonBudget::kPerPath)));
    }
    return failForUser(isLast() ? rule.userMessage.endEntity : rule.userMessage.ca, rule.site,
                       isExclusion ? "ExcludedSubtree" : "PermittedSubtree",
                       ByteString::concat({"The ", rule.field, "(", shown.text(),
                                           isExclusion ? ") contain " : ") does not contain ", subtree->text()}));
}

}  // namespace Halyard
