#pragma once

#include <gtest/gtest.h>

#include "NvProcess/PPlainText.h"
#include "lark/lark.h"
#include "support/Api.h"
#include "support/Der.h"
#include "support/TestPki.h"

namespace Halyard::test {

inline constexpr char kSecret[] = "Meet me at the old mill, at dawn.";

struct Session {
    unsigned cipher = 0;
    ByteString key;
    ByteString iv;

    bool operator==(const Session&) const = default;
};

class Envelopes : public testing::Test {
protected:
    static ByteString setOf(std::initializer_list<ByteView> certs) {
        PPlainText set;
        for (const ByteView cert : certs) set.add(cert);
        return set.toASN1Object();
    }

    static Session sessionOf(const Handle& handle) {
        unsigned cipher = 0;
        Out key, iv;
        EXPECT_EQ(LARK_CRYPT_GetKeyAndIV(handle, &cipher, key, iv), LARK_OK);
        return {cipher, key.copy(), iv.copy()};
    }

    ByteString envelope(ByteView cert, unsigned option = 0, int cipher = LARK_CIPHER_SEED, ByteView text = kSecret) {
        Out message;
        EXPECT_EQ(LARK_CMS_EncryptData(sender, option, In(cert), In(text), cipher, message), LARK_OK) << sender.error();
        return message.copy();
    }

    /// Opens into `content`.
    int open(const Identity& holder, ByteView message) {
        LARK_BINSTR_Delete(content);
        return LARK_CMS_DecryptData(receiver, In(holder.certificate), In(holder.key), In(message), content);
    }

    const Identity& bob = TestPki::bob();
    const Handle sender;
    const Handle receiver;
    Out content;
};

}  // namespace Halyard::test
