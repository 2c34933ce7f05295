// HTTPS checks the server's certificate: a server on loopback with a self-signed certificate (made
// here, in memory) is refused before any HTTP is spoken.

#include "engine/core/Log.h"
#include "engine/net/WebRequestSystem.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tq {
namespace {

// One TLS connection on 127.0.0.1, served with a fresh self-signed certificate for 127.0.0.1.
class SelfSignedServer {
public:
  // Builds the key, the certificate and the TLS context, then opens the listener. The thread
  // starts last because Serve uses the context and the socket, and a client can connect as soon as
  // the constructor returns.
  SelfSignedServer() {
    m_key = EVP_EC_gen("P-256");
    m_cert = X509_new();
    // X.509 versions count from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(m_cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
    // Valid from a minute ago for an hour from now, so the dates give the client no reason to
    // refuse it.
    X509_gmtime_adj(X509_getm_notBefore(m_cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(m_cert), 3600);
    X509_set_pubkey(m_cert, m_key);
    X509_NAME* name = X509_get_subject_name(m_cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, and the certificate is signed with its own key, which
    // makes it self-signed.
    X509_set_issuer_name(m_cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, m_cert, m_cert, nullptr, nullptr, 0);
    // The address is listed as a subject alternative name, so the host matches and the missing
    // trust is what remains to be refused. X509_add_ext stores a copy, so the extension is freed
    // here.
    if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
      X509_add_ext(m_cert, san, -1);
      X509_EXTENSION_free(san);
    }
    X509_sign(m_cert, m_key, EVP_sha256());

    m_ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(m_ctx, m_cert);
    SSL_CTX_use_PrivateKey(m_ctx, m_key);

    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listen, 4);
    // The port was left at zero for the system to choose, so the real number has to be read back
    // after binding.
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~SelfSignedServer() {
    // The join comes first because the thread still uses the socket and the context. If no client
    // connects, it waits until the ten-second poll in Serve runs out.
    m_thread.join();
    ::close(m_listen);
    SSL_CTX_free(m_ctx);
    X509_free(m_cert);
    EVP_PKEY_free(m_key);
  }
  int Port() const { return m_port; }
  bool ReceivedHttp() const { return m_receivedHttp; }

private:
  void Serve() {
    pollfd waiting{m_listen, POLLIN, 0};
    if (::poll(&waiting, 1, 10'000) <= 0) return;
    const int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0) return;
    SSL* ssl = SSL_new(m_ctx);
    SSL_set_fd(ssl, fd);
    // A client that rejects the certificate breaks off the handshake, so this does not return 1
    // and the flag stays false.
    if (SSL_accept(ssl) == 1) {
      char buffer[256];
      if (SSL_read(ssl, buffer, sizeof buffer) > 0) {
        m_receivedHttp = true;
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
        SSL_write(ssl, reply, sizeof reply - 1);
      }
    }
    SSL_free(ssl);
    ::close(fd);
  }

  EVP_PKEY* m_key = nullptr;
  X509* m_cert = nullptr;
  SSL_CTX* m_ctx = nullptr;
  int m_listen = -1;
  int m_port = 0;
  // Written on the server thread and read by the test while that thread may still be running.
  std::atomic<bool> m_receivedHttp{false};
  std::thread m_thread;
};

TEST(WebRequestTlsTest, AnUntrustedCertificateIsRefusedBeforeAnythingIsSent) {
  Log::SetConsoleEnabled(false);
  SelfSignedServer server;
  std::shared_ptr<WebRequest> request;
  {
    WebRequestSystem system;
    request = system.Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/collect?v=1");
    for (int i = 0; i < 5000 && !request->IsDone(); ++i) {
      system.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  Log::SetConsoleEnabled(true);
  ASSERT_TRUE(request->IsDone());
  EXPECT_TRUE(request->Failed());
  EXPECT_NE(request->Error().find("certificate"), std::string::npos) << request->Error();
  // Status 0 means that no HTTP reply was read; a completed exchange would have given 200 and the
  // body "hello".
  EXPECT_EQ(request->Status(), 0);
  EXPECT_TRUE(request->Text().empty());
  EXPECT_FALSE(server.ReceivedHttp()) << "no request went to a server that could not prove who it is";
}

} // namespace
} // namespace tq
