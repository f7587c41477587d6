#pragma once
// A self-signed certificate for qv-server's HTTPS mode, made at start: an EC P-256 key,
// valid from a day ago for a year, for 127.0.0.1 and localhost (subjectAltName), marked as
// its own authority so clients can trust the PEM file directly. Any thread.

#include <string>

namespace qvserver {

// Writes the certificate (PEM) and its private key (PEM, mode 0600). False with a message
// on failure.
bool makeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath,
                               std::string* error = nullptr);

}  // namespace qvserver
