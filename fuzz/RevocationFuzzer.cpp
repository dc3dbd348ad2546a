// The readers of revocation evidence. Without an issuer's certificate a CRL gets past the signature check.

#include "NvProcess/revocation/PCertListProcess.h"
#include "NvProcess/revocation/POCSPResProcess.h"
#include "support/TestPki.h"

using namespace Halyard;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    const ByteView input(data, size);
    POCSPResProcess().parseOcspResponse(input);

    constexpr u8 kSerial[] = {0x10, 0x06};
    for (const bool strict : {false, true}) {
        // Made anew for each mode, so nothing from the lenient pass reaches the strict one.
        PCertListProcess list;
        list.m_bMandatory = strict;
        if (list.parseCertList(input, std::nullopt, test::TestPki::revoked().certificate) != 0) continue;
        bool revoked = false;
        // Stays 0 unless isRevoked() sets it, so an entry is requested even when the serial number
        // is not found.
        int index = 0;
        list.isRevoked(kSerial, revoked, &index);
        PCertListProcess::Entry entry;
        list.getRevokedCertificate(index, entry);
    }
    // Here the list is fixed, and the input takes the place of both certificates.
    PCertListProcess().parseCertList(test::TestPki::caCrl(), input, input);
    return 0;
}
