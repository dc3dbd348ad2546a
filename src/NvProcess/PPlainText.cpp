/*
 * Reads items from a list of byte strings and decodes that list from DER.
 */
#include "NvProcess/PPlainText.h"

namespace Halyard {

const ByteString& PPlainText::get(int index) {
    enter();
    if (!m_pText) return failResult(1, "m_pText", "The plainText is empty.");
    const ByteString& item = m_pText->get(index);
    if (m_pText->status() != 0) return failResult(2, "m_pText", *m_pText);
    return item;
}

int PPlainText::fromASN1Object(ByteView der) {
    enter();
    if (list().fromWholeASN1Object(der) == 0) return 0;
    fail(2, "m_pText", list());
    // Dropped only after fail has read its error; get then reports 1 and getCount gives 0.
    m_pText.reset();
    return 2;
}

}  // namespace Halyard
