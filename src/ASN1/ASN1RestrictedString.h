#pragma once

#include "ASN1/ASN1Object.h"

namespace Halyard {

/// The base of the string types whose setValue refuses characters outside an alphabet. Decoding refuses none: names
/// in the wild break these rules, and have to be read all the same.
class ASN1RestrictedString : public ASN1Object {
public:
    /// The ASCII letters and digits, and some more characters.
    struct Alphabet {
        std::string_view punctuation;
        const char* refusal;  ///< a printf format that takes the octet refused

        bool contains(u8 octet) const;
    };

    int setValue(ByteView text) override;

protected:
    ASN1RestrictedString(const ASN1Type& type, const Alphabet& alphabet) : ASN1Object(type), m_alphabet(&alphabet) {}

private:
    const Alphabet* m_alphabet;
};

}  // namespace Halyard
