#pragma once

#include <string_view>

namespace Halyard {

/// What a decoder saw that the caller probably meant otherwise: PEM text where DER is asked, a bare key where a
/// PKCS#8 PrivateKeyInfo is. The decoders of certificates and private keys note it on the thread that decodes; the
/// export that fails then gives it in its own text, whatever status it names. Each export starts with none.
enum class InputHint { None, PemGiven, BareKey };

/// Whether `given` is PEM text (RFC 7468): "-----BEGIN " after any blanks and line breaks.
bool isPemText(std::string_view given);
/// Notes PemGiven when `given` is PEM text.
void notePemGiven(std::string_view given);
void noteInputHint(InputHint hint);
/// The hint noted since the last clear, and forgets it.
InputHint takeInputHint();
void clearInputHint();

/// The text of a hint; empty for None.
std::string_view inputHintText(InputHint hint);

}  // namespace Halyard
