#pragma once

#include <openssl/ssl.h>

#include <string>

namespace testsupport {

// A certificate authority made at run time (once per process, nothing kept
// on disk beyond the process) and a server certificate it signed for
// 127.0.0.1, 127.0.0.2 and localhost.

// PEM file of the authority's certificate, for clients that should trust it.
const std::string& TestCaFile();

// A new server context with the signed certificate and its key. The caller
// frees it with SSL_CTX_free.
SSL_CTX* NewTestServerContext();

} // namespace testsupport
