#pragma once

#include <openssl/bn.h>

#include "CryptoCore/bignum/NumberBytes.h"
#include "support/peers/Libcrypto.h"

namespace Halyard::test {

/// One of OpenSSL's numbers, which can stand wherever its functions ask for one.
class Bn {
public:
    Bn(const ZephBigNum& value = 0) {
        const NumberBytes bytes = NumberBytes::of(value);
        m_number = own<BN_free>(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    }

    operator BIGNUM*() const { return m_number.get(); }

    ZephBigNum value() const {
        NumberBytes bytes = NumberBytes::zeros(BN_num_bytes(*this));
        BN_bn2bin(*this, bytes.span().data());
        return bytes.number();
    }

private:
    Owned<BIGNUM, BN_free> m_number;
};

inline BN_CTX* bnContext() {
    static const auto context = own<BN_CTX_free>(BN_CTX_new());
    return context.get();
}

/// What one of OpenSSL's functions makes of the operands: bnResult(BN_mod_mul, a, b, m).
template <class Function, class... Operands>
ZephBigNum bnResult(Function function, const Operands&... operands) {
    const Bn result;
    if constexpr (requires { function(result, Bn(operands)...); }) {
        requireLibcrypto(function(result, Bn(operands)...));
    } else {
        requireLibcrypto(function(result, Bn(operands)..., bnContext()));
    }
    return result.value();
}

inline bool bnIsPrime(const ZephBigNum& n) {
    return BN_check_prime(Bn(n), bnContext(), nullptr) == 1;
}

}  // namespace Halyard::test
