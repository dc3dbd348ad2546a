#include <algorithm>
#include <utility>

#include "LarkApi/keyfile/KeyFile.h"
#include "LarkApi/media/StorageCard.h"
#include "NvProcess/keys/PPrivateKey.h"
#include "Util/Format.h"

using namespace Halyard;

namespace {

using Entry = StorageCard::Entry;

constexpr size_t kObjectCapacity = 2048;
constexpr size_t kRandomCapacity = 128;
constexpr int kLocationStep = 0x1000;
constexpr int kLastLocation = 0xB000;
constexpr int kRandomObject = 0x30;

enum class Object : bool { Certificate, PrivateKey };

/// The argument Type, taken apart.
class Place {
public:
    explicit Place(int type) : m_kind(type % 0x100), m_location(type & ~0xFF) {
        if (m_location % kLocationStep != 0 || m_location > kLastLocation) m_location = 0;
    }

    /// The storage code of an object.
    int codeOf(ApiCall& call, Object object, int& code) const {
        static constexpr struct {
            int kind, certificate, privateKey;
        } kObjects[] = {{LARK_CARD_SIGN, 0x10, 0x20},
                        {LARK_CARD_KM, 0x40, 0x50},
                        {LARK_CARD_KIND_16, 0x01, 0x02},
                        {LARK_CARD_KIND_32, 0x04, 0x05}};
        const bool isCert = object == Object::Certificate;
        for (const auto& row : kObjects) {
            if (row.kind != m_kind) continue;
            code = m_location | (isCert ? row.certificate : row.privateKey);
            return LARK_OK;
        }
        return call.fail(LARK_ERR_UNSUPPORTED_DATA_KIND,
                         isCert ? "지원되지 않는 인증서 종류입니다." : "지원되지 않는 개인키 종류입니다.");
    }

    /// Whether an encrypted key is stored without its identity random, and whether that is stored beside it.
    bool stripsRandom() const { return m_kind == LARK_CARD_SIGN || m_kind == LARK_CARD_KM; }
    bool keepsRandom() const { return m_kind == LARK_CARD_SIGN; }
    int randomCode() const { return m_location | kRandomObject; }
    bool isDefaultLocation() const { return m_location == 0; }

private:
    int m_kind;
    int m_location;
};

/// Makes sure of the entry point, and then gives the storage code.
int locate(ApiCall& call, StorageCard& card, Entry entry, const Place& place, Object object, int& code) {
    if (const int status = card.resolve(entry)) return status;
    return place.codeOf(call, object, code);
}

/// Refuses what the readers could not take back, before the card is touched.
int checkFits(ApiCall& call, ByteView contents, size_t capacity, int failure, const char* what) {
    if (contents.size() <= capacity) return LARK_OK;
    return call.fail(failure, formatText("%s이(가) %zu바이트로, 카드에서 읽을 수 있는 %zu바이트를 넘습니다.", what,
                                         contents.size(), capacity));
}

/// Cards answer for a free slot with nothing, or with zeros.
bool isBlank(ByteView contents) {
    return contents.empty() || contents.front() == 0;
}

/// Refuses, before the card is touched, an object that its reader would take for a free slot.
int checkNotBlank(ApiCall& call, ByteView contents, int failure, const char* what) {
    if (!isBlank(contents)) return LARK_OK;
    return call.fail(failure, formatText("%s이(가) 0으로 시작하여, 카드에서 빈 슬롯으로 읽힙니다.", what));
}

void logKeyInputs(ApiCall& call, int type) {
    call.info().print("(IN) Type = %d", type);
    call.info().print("(IN) PIN, Passwd");
}

/// Leaves `random` empty when the card has none.
int readRandom(ApiCall& call, StorageCard& card, const Place& place, ByteString& random) {
    const int status = card.read(place.randomCode(), kRandomCapacity, LARK_ERR_VID_RANDOM_READ, random);
    // Not every card has a slot for it at the other locations.
    if (status == LARK_ERR_VID_RANDOM_READ && !place.isDefaultLocation()) {
        call.clearLastError();
        return LARK_OK;
    }
    if (std::all_of(random.view().begin(), random.view().end(), [](u8 byte) { return byte == 0; })) random.clear();
    return status;
}

/// Whether a failed step of the module is about the card itself rather than the object.
bool isCardFailure(int status) {
    return status == LARK_ERR_NO_CARD || status == LARK_ERR_WRONG_CARD_PIN;
}

/// Clears the identity random before the key beside it is replaced, and gives in `held` the random it cleared. A slot
/// that could not be read may hold a random, whatever a reader makes of it, so the write stops there with the card
/// unchanged: a random is deleted only once it is known. A slot that cannot be cleared is let be only when it was read
/// and held none: a card without one at the other locations, or a module that will not delete what it does not hold.
int clearRandom(ApiCall& call, StorageCard& card, const Place& place, ByteString& held) {
    if (const int status = card.read(place.randomCode(), kRandomCapacity, LARK_ERR_VID_RANDOM_READ, held))
        return status;
    if (std::all_of(held.view().begin(), held.view().end(), [](u8 byte) { return byte == 0; })) held.clear();
    const int status = card.erase(place.randomCode(), LARK_ERR_VID_RANDOM_DELETE);
    if (status == LARK_OK || !held.empty() || isCardFailure(status)) return status;
    call.clearLastError();
    return LARK_OK;
}

/// After the write of `key` at `code` failed with `status`, gives the random `held` back to the key the card kept. A
/// card may report a failed write and hold the new key all the same, so the slot is read back first: the old random
/// goes back only beside a key that was read and is not the new one. The caller's failure stays the one reported.
void restoreRandom(ApiCall& call, StorageCard& card, const Place& place, int code, ByteView key, ByteView held,
                   int status) {
    const ByteString message = call.ctx.pszLastMsg;
    ByteString stored;
    if (card.read(code, kObjectCapacity, LARK_ERR_KEY_READ, stored) == LARK_OK && stored != key)
        card.write(place.randomCode(), held, LARK_ERR_VID_RANDOM_WRITE);
    call.setLastError(status, message);
}

/// Erases the identity random beside a key that is gone. A module that will not erase a free slot has erased it all
/// the same when the slot is read and holds none: the card then holds neither key nor random.
int eraseRandom(ApiCall& call, StorageCard& card, const Place& place) {
    const int status = card.erase(place.randomCode(), LARK_ERR_VID_RANDOM_DELETE);
    if (status == LARK_OK || isCardFailure(status)) return status;
    const ByteString message = call.ctx.pszLastMsg;
    ByteString left;
    if (readRandom(call, card, place, left) == LARK_OK && left.empty()) {
        call.clearLastError();
        return LARK_OK;
    }
    call.setLastError(status, message);
    return status;
}

/// Decrypts `key` in place, and gives it its random back. A key that carries a random of its own keeps it: one on the
/// card that differs from it belongs to another key, and the key is refused rather than read with either.
int openKey(ApiCall& call, const char* password, ByteView random, ByteString& key) {
    const ByteString encrypted = std::exchange(key, {});
    PPKCS8 file;
    if (const int status = decryptKeyFile(call, file, password, encrypted, key)) return status;
    if (random.empty()) return LARK_OK;
    PPrivateKey joiner;
    ByteString own;
    ByteString copy = key;
    if (joiner.getRandomNumber(copy, own, PPrivateKey::Attribute::Keep) == 0) {
        if (own == random) return LARK_OK;
        return call.fail(LARK_ERR_BAD_PRIVATE_KEY, "카드의 신원확인 난수가 개인키에 든 난수와 다릅니다.");
    }
    if (joiner.setRandomNumber(key, random) != 0) return call.failCore(LARK_ERR_BAD_PRIVATE_KEY, joiner);
    return LARK_OK;
}

/// Encrypts `key` in place, after taking its random out where the place asks for that.
int sealKey(ApiCall& call, const Place& place, int cipher, const char* password, ByteString& key, ByteString& random) {
    Pkcs8Scheme scheme{};
    if (const int status = mapSymmetricAlgorithm(call, cipher, scheme)) return status;
    // Asked of the key as given, before its random is taken out and the rest written anew.
    if (const int status = refuseUnsoundKey(call, key)) return status;
    if (place.stripsRandom()) {
        PPrivateKey splitter;
        const int result = splitter.getRandomNumber(key, random, PPrivateKey::Attribute::Remove);
        if (result != 0 && result != PPrivateKey::kNotExist) return call.failCore(LARK_ERR_BAD_PRIVATE_KEY, splitter);
    }
    const ByteString plain = std::exchange(key, {});
    PPKCS8 file;
    file.setAlgorithm(scheme);
    return encryptKeyFile(call, file, password, plain, key);
}

}  // namespace

int LARK_MEDIA_CARD_ReadCert(LarkApiContext* ctx, int Type, const char* PIN, LarkBinStr* pCert) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        StorageCard card(call, PIN);
        if (const int status = card.check()) return status;
        if (!pCert) return call.nullPointer("pCert");
        call.info().print("(IN) Type = %d, PIN", Type);

        int code = 0;
        ByteString cert;
        if (const int status = locate(call, card, Entry::Read, Place(Type), Object::Certificate, code)) return status;
        if (const int status = card.read(code, kObjectCapacity, LARK_ERR_CERT_READ, cert)) return status;
        if (isBlank(cert)) return call.fail(LARK_ERR_FILE_EMPTY, "해당 인증서 내용이 비어있습니다.");
        return call.deliver(std::move(cert), pCert, "pCert", "(OUT) Certificate");
    });
}

int LARK_MEDIA_CARD_ReadPriKey(LarkApiContext* ctx, int Type, const char* PIN, const char* Passwd,
                               LarkBinStr* pPriKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        StorageCard card(call, PIN);
        if (const int status = card.check()) return status;
        if (!pPriKey) return call.nullPointer("pPriKey");
        logKeyInputs(call, Type);

        const Place place(Type);
        int code = 0;
        ByteString key, random;
        if (const int status = locate(call, card, Entry::Read, place, Object::PrivateKey, code)) return status;
        const bool withRandom = !isAbsent(Passwd) && place.keepsRandom();
        // The key and its random are read in one step, so that no other handle's write comes between them.
        if (withRandom) card.holdSlots();
        if (const int status = card.read(code, kObjectCapacity, LARK_ERR_KEY_READ, key)) return status;
        if (withRandom) {
            if (const int status = readRandom(call, card, place, random)) return status;
        }
        if (isBlank(key)) return call.fail(LARK_ERR_FILE_EMPTY, "해당 개인키 내용이 비어있습니다.");
        if (!isAbsent(Passwd)) {
            if (const int status = openKey(call, Passwd, random, key)) return status;
        }
        call.info().length("(OUT) PrivateKey", key.size());
        return call.deliver(std::move(key), pPriKey, "pPriKey");
    });
}

int LARK_MEDIA_CARD_WriteCert(LarkApiContext* ctx, int Type, const char* PIN, const LarkBinStr* Certificate) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        StorageCard card(call, PIN);
        if (const int status = card.check()) return status;
        if (isAbsent(Certificate)) return call.badArgument(msg::kNeedCert);
        call.info().print("(IN) Type = %d, PIN", Type);
        call.info().dump("(IN) Certificate", view(Certificate));

        int code = 0;
        if (const int status = locate(call, card, Entry::Write, Place(Type), Object::Certificate, code)) return status;
        if (const int status = checkFits(call, view(Certificate), kObjectCapacity, LARK_ERR_CERT_WRITE, "인증서"))
            return status;
        if (const int status = checkNotBlank(call, view(Certificate), LARK_ERR_CERT_WRITE, "인증서")) return status;
        return card.write(code, view(Certificate), LARK_ERR_CERT_WRITE);
    });
}

int LARK_MEDIA_CARD_WritePriKey(LarkApiContext* ctx, int Type, int SymAlg, const char* PIN, const char* Passwd,
                                const LarkBinStr* PrivateKey) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        StorageCard card(call, PIN);
        if (const int status = card.check()) return status;
        if (isAbsent(PrivateKey)) return call.badArgument(msg::kNeedPrivateKey);
        call.info().print("(IN) Type = %d, SymAlg = %d", Type, SymAlg);
        call.info().print("(IN) PIN, Passwd");
        call.info().length("(IN) PrivateKey", view(PrivateKey).size());

        const Place place(Type);
        ByteString key(view(PrivateKey));
        ByteString random;
        if (!isAbsent(Passwd)) {
            if (const int status = sealKey(call, place, SymAlg, Passwd, key, random)) return status;
        }
        int code = 0;
        if (const int status = place.codeOf(call, Object::PrivateKey, code)) return status;
        if (const int status = checkFits(call, key, kObjectCapacity, LARK_ERR_KEY_WRITE, "개인키")) return status;
        if (const int status = checkNotBlank(call, key, LARK_ERR_KEY_WRITE, "개인키")) return status;
        // The random of the key being replaced goes first, so that no key is ever read back with another's random.
        // A key given without a password may be encrypted already, and would be opened with the random found there.
        // From the first read of the random to the last write, one step to every other handle of the process.
        ByteString held;
        if (place.keepsRandom()) {
            if (const int status = checkFits(call, random, kRandomCapacity, LARK_ERR_VID_RANDOM_WRITE, "신원확인 난수"))
                return status;
            card.holdSlots();
            if (const int status = clearRandom(call, card, place, held)) return status;
        }
        if (const int status = card.write(code, key, LARK_ERR_KEY_WRITE)) {
            if (!held.empty()) restoreRandom(call, card, place, code, key, held, status);
            return status;
        }
        if (random.empty() || !place.keepsRandom()) return LARK_OK;
        return card.write(place.randomCode(), random, LARK_ERR_VID_RANDOM_WRITE);
    });
}

int LARK_MEDIA_CARD_DeleteCert(LarkApiContext* ctx, int Type, const char* PIN) {
    return runExport(ctx, __func__, [&](ApiCall& call) {
        StorageCard card(call, PIN);
        if (const int status = card.check()) return status;
        call.info().print("(IN) Type = %d, PIN", Type);

        int code = 0;
        if (const int status = locate(call, card, Entry::Delete, Place(Type), Object::Certificate, code)) return status;
        return card.erase(code, LARK_ERR_CERT_DELETE);
    });
}

int LARK_MEDIA_CARD_DeletePriKey(LarkApiContext* ctx, int Type, const char* PIN, const char* Passwd) {
    return runExport(ctx, __func__, [&](ApiCall& call) -> int {
        StorageCard card(call, PIN);
        if (const int status = card.check()) return status;
        logKeyInputs(call, Type);

        const Place place(Type);
        int code = 0;
        if (const int status = locate(call, card, Entry::Read, place, Object::PrivateKey, code)) return status;
        // From the first read to the erase of the random, one step to every other handle of the process. The random
        // goes with its key, whether the password was given or not.
        card.holdSlots();
        if (isAbsent(Passwd)) {
            if (const int status = card.erase(code, LARK_ERR_KEY_DELETE)) return status;
            return place.keepsRandom() ? eraseRandom(call, card, place) : LARK_OK;
        }

        // The card offers no erase of what it holds only, so the slot is read again just before the erase: a key
        // that another process put there after the first read is checked in its turn, and stays unless the password
        // opens it too.
        constexpr int kRounds = 3;
        ByteString stored;
        if (const int status = card.read(code, kObjectCapacity, LARK_ERR_KEY_READ, stored)) return status;
        for (int round = 0; round < kRounds; ++round) {
            if (isBlank(stored)) return call.nothingToDo();
            ByteString key = stored;
            if (const int status = openKey(call, Passwd, {}, key)) return status;
            ByteString now;
            bool changed = false;
            if (const int status = card.eraseIfHolding(code, stored, kObjectCapacity, LARK_ERR_KEY_READ,
                                                       LARK_ERR_KEY_DELETE, now, changed))
                return status;
            if (changed) {
                stored = std::move(now);
                continue;
            }
            return place.keepsRandom() ? eraseRandom(call, card, place) : LARK_OK;
        }
        return call.fail(LARK_ERR_KEY_DELETE, "개인키를 삭제하는 동안 카드의 개인키가 계속 바뀌었습니다.");
    });
}
