// The signing tool's command lines and the reading of its verifier's reports,
// on reports as the tool prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "code_signing.h"

namespace {

bool Has(const std::vector<std::string>& args, const std::string& option, const std::string& value) {
    auto at = std::find(args.begin(), args.end(), option);
    return at != args.end() && at + 1 != args.end() && at[1] == value;
}

TEST(SigningArguments, ThePasswordIsReadFromItsFileNeverPassedOnTheCommandLine) {
    SigningOptions options;
    options.certificate = "editeur.p12";
    options.passwordFile = "mot de passe.txt";
    std::vector<std::string> args = SignArguments(options, kCertificatePkcs12, "Atlas \xC3\xA9t\xC3\xA9", "in.exe",
                                                  "out.exe");
    EXPECT_EQ("sign", args[0]);
    EXPECT_TRUE(Has(args, "-pkcs12", "editeur.p12"));
    EXPECT_TRUE(Has(args, "-readpass", "mot de passe.txt"));
    EXPECT_EQ(args.end(), std::find(args.begin(), args.end(), "-pass"));
    EXPECT_TRUE(Has(args, "-h", "sha256"));
    EXPECT_TRUE(Has(args, "-n", "Atlas \xC3\xA9t\xC3\xA9"));
    EXPECT_TRUE(Has(args, "-in", "in.exe"));
    EXPECT_TRUE(Has(args, "-out", "out.exe"));
    // No timestamp unless asked for: these machines reach no timestamp server.
    EXPECT_EQ(args.end(), std::find(args.begin(), args.end(), "-ts"));
    options.timestampUrl = "http://horodatage.example/tsa";
    args = SignArguments(options, kCertificatePkcs12, "Atlas", "in.exe", "out.exe");
    EXPECT_TRUE(Has(args, "-ts", "http://horodatage.example/tsa"));
}

TEST(SigningArguments, PemCertificatesTakeTheirKeyFromTheKeyFileOrFromThemselves) {
    SigningOptions options;
    options.certificate = "cert.pem";
    options.key = "cle.pem";
    std::vector<std::string> args = SignArguments(options, kCertificatePemOnly, "A", "i", "o");
    EXPECT_TRUE(Has(args, "-certs", "cert.pem"));
    EXPECT_TRUE(Has(args, "-key", "cle.pem"));
    options.key.clear();
    args = SignArguments(options, kCertificatePemWithKey, "A", "i", "o");
    EXPECT_TRUE(Has(args, "-key", "cert.pem"));
    EXPECT_EQ(args.end(), std::find(args.begin(), args.end(), "-pkcs12"));
}

TEST(SigningArguments, VerifyingStaysOfflineAndTrustsTheGivenCertificates) {
    std::vector<std::string> args = VerifyArguments("setup.exe", "");
    EXPECT_NE(args.end(), std::find(args.begin(), args.end(), "-ignore-cdp"));
    EXPECT_EQ(args.end(), std::find(args.begin(), args.end(), "-CAfile"));
    args = VerifyArguments("setup.exe", "autorite.pem");
    EXPECT_TRUE(Has(args, "-CAfile", "autorite.pem"));
    EXPECT_TRUE(Has(args, "-in", "setup.exe"));
}

TEST(CertificateFiles, TheFormIsJudgedFromTheBytes) {
    EXPECT_EQ(kCertificateEmpty, FormOfCertificate(""));
    EXPECT_EQ(kCertificatePkcs12, FormOfCertificate(std::string("\x30\x82\x0A\x1B\x02\x01\x03", 7)));
    std::string cert = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    EXPECT_EQ(kCertificatePemOnly, FormOfCertificate(cert));
    EXPECT_EQ(kCertificatePemWithKey,
              FormOfCertificate(cert + "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n"));
    EXPECT_EQ(kCertificatePemWithKey,
              FormOfCertificate(cert + "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIE\n-----END ENCRYPTED PRIVATE KEY-----\n"));
}

const char kSignerBlock[] =
    "Signer's certificate:\n"
    "\t------------------\n"
    "\tSigner #0:\n"
    "\t\tSubject: /CN=\\xC3\\x89ditions Test/O=Test Publisher/C=FR\n"
    "\t\tIssuer : /CN=Autorite d'essai\n"
    "\t\tSerial : 296F92A698C340A32DD7BA5987D2CEE114AC866A\n"
    "\t\tCertificate expiration date:\n"
    "\t\t\tnotBefore : Dec  8 12:55:10 2026 GMT\n"
    "\t\t\tnotAfter : Jan  7 12:55:10 2027 GMT\n"
    "\n"
    "Message digest algorithm: SHA256\n"
    "\n"
    "Authenticated attributes:\n"
    "\tSigning time: Dec  8 13:00:36 2026 GMT\n";

std::string Report(const std::string& digests, const std::string& tail) {
    return "PE checksum   : 00030389\n\nSignature Index: 0  (Primary Signature)\n\n"
           "Message digest algorithm  : SHA256\n" +
           digests + "\n" + kSignerBlock + tail;
}

const char kSameDigests[] =
    "Current message digest    : 4EDEFBC1B62C1E31AEF8F1126E8AFD1F2D96E0C7488B931276E81582AFE49015 \n"
    "Calculated message digest : 4EDEFBC1B62C1E31AEF8F1126E8AFD1F2D96E0C7488B931276E81582AFE49015 \n";

TEST(VerifierReports, ATrustedSignatureNamesItsSigner) {
    SignatureReport report = ReadVerifyOutput(Report(
        kSameDigests, "\nTimestamp is not available\n\nSignature verification time: Dec  8 13:00:36 2026 GMT\n"
                      "Signature verification: ok\n\nNumber of verified signatures: 1\nSucceeded\n"));
    EXPECT_TRUE(report.found);
    EXPECT_EQ("SHA256", report.digestAlgorithm);
    EXPECT_TRUE(report.digestCompared);
    EXPECT_TRUE(report.digestMatches);
    EXPECT_EQ("CN=\xC3\x89" "ditions Test, O=Test Publisher, C=FR", report.signer);
    EXPECT_EQ("CN=Autorite d'essai", report.issuer);
    EXPECT_EQ("Dec  8 12:55:10 2026 GMT", report.validFrom);
    EXPECT_EQ("Jan  7 12:55:10 2027 GMT", report.validUntil);
    EXPECT_TRUE(report.verified);
    EXPECT_EQ("", report.problem);
    EXPECT_EQ("", report.timestamp);
}

TEST(VerifierReports, AnUntrustedChainIsAProblemOfTheCertificateNotOfTheContent) {
    SignatureReport report = ReadVerifyOutput(Report(
        kSameDigests, "\tError: self-signed certificate\n\nPKCS7_verify error\n"
                      "Failed signing certificate chain retrieved from the signature:\n"
                      "Signature verification: failed\n\nNumber of verified signatures: 1\nFailed\n"));
    EXPECT_TRUE(report.digestMatches);
    EXPECT_FALSE(report.verified);
    EXPECT_EQ("self-signed certificate", report.problem);
    EXPECT_FALSE(report.signer.empty());
}

TEST(VerifierReports, AChangedFileShowsTwoDifferentDigests) {
    SignatureReport report = ReadVerifyOutput(
        "Signature verification: failed\n\nCurrent PE checksum   : 00030389\nCalculated PE checksum: 00030388\n"
        "Warning: invalid PE checksum\n\nSignature Index: 0  (Primary Signature)\n\n"
        "Message digest algorithm  : SHA256\n"
        "Current message digest    : 4EDEFBC1B62C1E31AEF8F1126E8AFD1F2D96E0C7488B931276E81582AFE49015 \n"
        "Calculated message digest : 02E1FBB32922B996D4084CF9EF48173F91698AFFCD554BA01884B5B6D93C4F30     "
        "MISMATCH!!!\n\nNumber of verified signatures: 1\nFailed\n");
    EXPECT_TRUE(report.found);
    EXPECT_TRUE(report.digestCompared);
    EXPECT_FALSE(report.digestMatches);
    EXPECT_FALSE(report.verified);
}

TEST(VerifierReports, UnreadableAndMissingSignaturesAreNotFound) {
    SignatureReport report = ReadVerifyOutput(
        "Unable to extract existing signature\n"
        "40F0E8B6C47F0000:error:068000A8:asn1 encoding routines:asn1_check_tlen:wrong tag:tasn_dec.c:1225:\n"
        "Current PE checksum   : 00037141\nCalculated PE checksum: 00037131\nWarning: invalid PE checksum\nFailed\n");
    EXPECT_FALSE(report.found);
    EXPECT_EQ("Unable to extract existing signature", report.failure);
    report = ReadVerifyOutput("PE checksum   : 0002B94A\nNo signature found\nFailed\n");
    EXPECT_FALSE(report.found);
    EXPECT_FALSE(report.verified);
}

TEST(VerifierReports, ATimestampGivesItsTime) {
    SignatureReport report = ReadVerifyOutput(Report(
        kSameDigests, "Countersignatures:\n\tTimestamp time: Dec  8 13:00:36 2026 GMT\n\tSigning time: Dec  8 13:00:36 "
                      "2026 GMT\n\tIssuer: /CN=Test TSA\nTimestamp Server Signature verification: ok\n"
                      "Signature verification: ok\n"));
    EXPECT_EQ("Dec  8 13:00:36 2026 GMT", report.timestamp);
    EXPECT_TRUE(report.verified);
    EXPECT_EQ("", report.problem);
    // The signer block comes before the countersignature's issuer.
    EXPECT_EQ("CN=Autorite d'essai", report.issuer);
}

TEST(ReadableNames, EscapesBecomeBytesAndSlashesInsideValuesStay) {
    EXPECT_EQ("CN=\xC3\x89" "diteur, O=Atlas SA, C=FR", ReadableName("/CN=\\xC3\\x89diteur/O=Atlas SA/C=FR"));
    EXPECT_EQ("O=Atlas/Cartes SA, C=FR", ReadableName("/O=Atlas/Cartes SA/C=FR"));
    EXPECT_EQ("CN=x\\y", ReadableName("/CN=x\\y"));
    EXPECT_EQ("CN=cut \\x4", ReadableName("/CN=cut \\x4"));
    EXPECT_EQ("", ReadableName(""));
}

TEST(SigningFailures, TheToolsReasonWithoutTheLibrarysTrace) {
    EXPECT_EQ("Failed to parse PKCS#12 file: cert.p12 (Wrong password?); Failed to read key or certificates",
              SigningFailure("Failed to parse PKCS#12 file: cert.p12 (Wrong password?)\n"
                             "Failed to read key or certificates\n"
                             "4030DA9E5C7F0000:error:11800071:PKCS12 routines:PKCS12_parse:mac verify failure:p12_kiss.c:71:\n"
                             "Failed\n"));
    EXPECT_EQ("the signing tool gave no reason", SigningFailure("\n\nFailed\n"));
}

}  // namespace
