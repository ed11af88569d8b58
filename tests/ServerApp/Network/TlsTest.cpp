// The hosted server speaking TLS with a certificate made for the test (openssl, at run time):
// the client's socket (wss) connects and carries the envelopes once the certificate is trusted,
// and is refused while it is not; requests (https) check the certificate too, and a plain
// client gets nothing from the TLS port. The session comes from a plain loopback host of the
// same world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Platform/GameServer/Socket.h"
#include "testing/Prefs/TemporaryUserData.h"
#include "tests/ServerApp/Network/NetworkFixture.h"

namespace gorvane::testing {
namespace {

namespace fs = std::filesystem;
using gameserver::SocketException;
using gameserver::TransportException;

class TlsTest : public NetworkTest {
protected:
    TlsTest() {
        const char* trusted = std::getenv("SSL_CERT_FILE");
        if (trusted)
            previousTrust = trusted;
        folder = files.Folder();
        certificate = folder / "cert.pem";
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
            "-addext subjectAltName=DNS:localhost -keyout '" +
            (folder / "key.pem").string() + "' -out '" + certificate.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(certificate))
            return;
        serverapp::GameServerHost::Options options;
        options.port = 0;
        options.certificateFile = certificate.string();
        options.privateKeyFile = (folder / "key.pem").string();
        tlsHost = std::make_unique<serverapp::GameServerHost>(server, options);
        tlsHost->Start();
        session = Run(client->AuthenticateDeviceAsync("device-tls-1", "tlsplayer"));
    }
    ~TlsTest() override {
        if (previousTrust)
            setenv("SSL_CERT_FILE", previousTrust->c_str(), 1);
        else
            unsetenv("SSL_CERT_FILE");
        if (tlsHost)
            tlsHost->Stop();
    }
    void SetUp() override { ASSERT_TRUE(tlsHost) << "openssl could not make a certificate"; }

    std::shared_ptr<gameserver::IClient> TlsClient(const std::string& host = "localhost") const {
        gameserver::Endpoint endpoint{"https", host, tlsHost->Port(), "testkey"};
        return gameserver::CreateClient(endpoint, net::MakeNetworkTransport(endpoint, {}));
    }

    prefs::TemporaryUserData files;
    fs::path folder;
    fs::path certificate;
    std::optional<std::string> previousTrust;
    std::unique_ptr<serverapp::GameServerHost> tlsHost;
    gameserver::SessionPtr session;
};

TEST_F(TlsTest, ATrustedCertificateCarriesTheSocketAndAnUntrustedOneIsRefused) {
    // Trusted (the socket's TLS takes the default trust store, which the variable names).
    setenv("SSL_CERT_FILE", certificate.c_str(), 1);
    auto tls = TlsClient();
    auto socket = tls->NewSocket();
    Run(socket->ConnectAsync(session, false, 30));
    EXPECT_TRUE(socket->IsConnected());
    EXPECT_EQ(tlsHost->SocketCount(), 1u);
    server->RegisterRpc("whoRpc",
                        [](const gameserver::embedded::RpcContext& context,
                           const std::string&) -> std::optional<std::string> {
                            return "\"" + context.Username + "\"";
                        });
    EXPECT_EQ(Run(socket->RpcAsync("whoRpc", "")).Payload, "\"tlsplayer\"");

    // Not trusted, or trusted under another name: no socket.
    struct Case {
        const char* trust;  // nullptr: the system's store, without the test's certificate
        const char* host;
    };
    for (const Case& c : {Case{nullptr, "localhost"}, Case{"cert", "127.0.0.1"}}) {
        SCOPED_TRACE(c.host);
        if (c.trust)
            setenv("SSL_CERT_FILE", certificate.c_str(), 1);
        else
            unsetenv("SSL_CERT_FILE");
        auto refused = TlsClient(c.host)->NewSocket();
        const std::exception_ptr failure = Failure(refused->ConnectAsync(session, false, 30));
        ASSERT_TRUE(failure);
        EXPECT_THROW(std::rethrow_exception(failure), SocketException);
        EXPECT_FALSE(refused->IsConnected());
    }
    EXPECT_EQ(tlsHost->SocketCount(), 1u) << "only the trusted socket got through";
}

TEST_F(TlsTest, RequestsCheckTheCertificateAndAPlainClientGetsNothingFromTheTlsPort) {
    // The request stack trusts the system's certificates only: the test's is refused.
    EXPECT_THROW(std::rethrow_exception(Failure(TlsClient()->GetAccountAsync(session))),
                 TransportException);
    // Plain HTTP to the TLS port.
    auto plain = ClientOn("127.0.0.1", tlsHost->Port());
    EXPECT_THROW(std::rethrow_exception(Failure(plain->GetAccountAsync(session))),
                 TransportException);
    auto socket = plain->NewSocket();
    EXPECT_THROW(std::rethrow_exception(Failure(socket->ConnectAsync(session, false, 30))),
                 SocketException);
    // The plain host of the same world still answers.
    EXPECT_EQ(Run(client->GetAccountAsync(session)).User.Username, "tlsplayer");
}

}  // namespace
}  // namespace gorvane::testing
