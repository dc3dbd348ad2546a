#pragma once

#include <string_view>

namespace Halyard {

/// What a decoder saw that the caller probably meant otherwise: PEM text where DER is asked, a bare key where a
/// PKCS#8 PrivateKeyInfo is. The decoders of certificates and private keys note it on the thread that decodes, with the
/// bytes it is about; the export that fails then gives it in its own text, whatever status it names, but only where
/// those bytes lie in what its caller passed (noteCallerInput): a decoder reading a peer's answer, a cache or a token
/// tells the caller nothing about its own input. Each export starts with none.
enum class InputHint { None, PemGiven, BareKey };

/// Whether `given` is PEM text (RFC 7468): "-----BEGIN " after any blanks and line breaks.
bool isPemText(std::string_view given);
/// Notes PemGiven when `given` is PEM text.
void notePemGiven(std::string_view given);
void noteInputHint(InputHint hint, std::string_view about);
/// Bytes that the caller of the export passed, which a hint may speak of.
void noteCallerInput(std::string_view given);
/// The hint noted since the last clear about bytes of the caller's, and forgets it.
InputHint takeInputHint();
/// Forgets the hint and the caller's inputs.
void clearInputHint();

/// The text of a hint; empty for None.
std::string_view inputHintText(InputHint hint);

}  // namespace Halyard
