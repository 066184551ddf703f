// A server, or something posing as one, that asks for the login password in
// clear text: libpq 16 and later send it nothing (the engine asks it for
// SCRAM only); older ones cannot be told so, and the password is only safe
// behind a verified TLS certificate (SSLMODE=verify-full).
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "EngineFixture.h"

namespace enginetest {
namespace {

bool readExactly(int fd, void* buffer, std::size_t size) {
  auto* at = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::read(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Listens on a free port of 127.0.0.1, answers one client's start-up with a
// request for a clear-text password and keeps what it sends back.
class CleartextAskingServer {
 public:
  CleartextAskingServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~CleartextAskingServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  // Everything the client sent after it was asked for the password.
  std::string received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void serve() {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    for (;;) {  // SSL and GSS encryption requests are declined, then the start-up message comes
      std::uint32_t length = 0, code = 0;
      if (!readExactly(client, &length, 4) || !readExactly(client, &code, 4)) break;
      length = ntohl(length);
      code = ntohl(code);
      if (length == 8 && (code == 80877103 || code == 80877104)) {
        if (::write(client, "N", 1) != 1) break;
        continue;
      }
      std::string rest(length - 8, '\0');
      if (!readExactly(client, rest.data(), rest.size())) break;
      const unsigned char askCleartext[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
      if (::write(client, askCleartext, sizeof askCleartext) != sizeof askCleartext) break;
      char buffer[512];
      for (ssize_t n; (n = ::read(client, buffer, sizeof buffer)) > 0;)
        received_.append(buffer, static_cast<std::size_t>(n));
      break;
    }
    ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string received_;
};

TEST(FakeServerLogin, TheTypedPasswordReachesNoServerThatAsksForItInClearText) {
  CleartextAskingServer server;
  ASSERT_NE(server.port(), 0);
  testsupport::TempFolder dir;
  testsupport::ScopedConfig config(
      dir, "[Test]\nDRIVER = POSTGRESQL\nHOST = 127.0.0.1\nPORT = " + std::to_string(server.port()) +
               "\nDBNAME = events\nSSLMODE = disable\nUSER NAME = anna\n");
  engine::Error err;
  std::unique_ptr<engine::Engine> engine = engine::startEngine(config.options(), err);
  ASSERT_TRUE(engine) << describe(err);
  const engine::Credentials login{"anna", "typed-secret-7"};
  std::unique_ptr<engine::Connection> conn;
  EXPECT_EQ(engine->connect("TEST", &login, conn, err), Status::Failed);
  const bool sent = server.received().find("typed-secret-7") != std::string::npos;
  if (PQlibVersion() >= 160000) EXPECT_FALSE(sent) << "libpq " << PQlibVersion() << " sent the password in clear text";
  else
    EXPECT_TRUE(sent) << "libpq " << PQlibVersion()
                      << " has no require_auth: the README's advice (verify-full) is what protects the password";
}

}  // namespace
}  // namespace enginetest
