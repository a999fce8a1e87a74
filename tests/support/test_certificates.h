#pragma once

#include <QString>

namespace testing_support {

// Throwaway certificates made by openssl once per test process, in a temporary folder: a test
// authority and server certificates signed by it for 127.0.0.1, for another host and already
// expired, plus one signed by an authority nobody trusts. All share one key.
struct TestCertificates {
    QString caFile;
    QString keyFile;
    QString goodCertificate;
    QString wrongHostCertificate;
    QString expiredCertificate;
    QString untrustedCertificate;
};
const TestCertificates &testCertificates();

} // namespace testing_support
