#pragma once
// The keys of one qv-server installation, kept as a deployed back end keeps them: never in
// the repository, the build or the state folder, but in the environment or in a key file
// only the server's user can read.
//
//  - sealKey: AES-256-GCM key of card and ID numbers at rest (server/Sealing.h);
//  - lookupKey: the keyed digest that finds a sealed number again, a secret of its own, so a
//    stolen state file and a leaked seal key still leave the digests unanswered;
//  - faceVerdictKey: what the face vendor signs its verdicts with (shared with the vendor);
//  - retiredSealKeys: keys an earlier installation sealed with, only opened to re-seal on
//    start.
//
// The environment wins: QV_SERVER_SEAL_KEY, QV_SERVER_LOOKUP_KEY and QV_FACE_VERDICT_KEY (all
// three, 64 hex digits each), QV_SERVER_RETIRED_SEAL_KEYS (hex, comma separated). Otherwise
// the key file (JSON with the same members: "sealKey", "lookupKey", "faceVerdictKey",
// "retiredSealKeys"), which a test edition makes at first start (mode 0600, its folder
// 0700) and a release server requires. A file others can read, or one inside the state
// folder, is refused, and so are keys that are one byte repeated or alike for two purposes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class RsaPrivateKey;
}

namespace qvserver {

struct ServerSecrets {
    std::string sealKey;    // 32 bytes
    std::string lookupKey;  // 32 bytes
    std::string faceVerdictKey;
    std::vector<std::string> retiredSealKeys;  // 32 bytes each

    // Fresh random keys (none retired).
    static ServerSecrets generate();
};

// $QV_SERVER_KEYS, else $XDG_CONFIG_HOME/qv-server/keys.json, else
// $HOME/.config/qv-server/keys.json.
std::string defaultServerKeyFile();

struct ServerSecretsLoad {
    std::optional<ServerSecrets> secrets;
    std::string error;     // why there are none
    bool created = false;  // the key file was made now
};
// The installation's keys from the environment or keyFile; makeWhenMissing (a test edition)
// writes a new key file where none is. stateDir: the key file must not lie inside it.
ServerSecretsLoad loadServerSecrets(const std::string& keyFile, bool makeWhenMissing,
                                    const std::string& stateDir);

// Why the keys are unfit for any server, "" when they are fit: a key that is one byte
// repeated (all zeros included) is guessed at once, and one key serving two purposes gives
// whoever learns it both.
std::string weakSecretsReason(const ServerSecrets& secrets);

// SHA-256 (hex) of the public key (DER) of the source tree's test RSA key, server/keys: the
// only trace of it outside that folder.
inline constexpr char kTestRsaKeyFingerprint[] =
    "0ec1b699b9be8a3950ba1ef7c7d61283658f0a25267f4c92043e35019d3d9204";
// Whether the key is the source tree's test key, whatever file or encoding it came from.
bool isTestRsaKey(const platform::RsaPrivateKey& key);

// Random keys made once per process: the test edition's keys of servers run inside tests
// and the simulator, whose state folders live no longer than the process.
const ServerSecrets& processTestSecrets();

// The keys sealing uses; installed by ServerCore::start before the store opens. Sealing with
// none installed is a fault and ends the process rather than write what could not be read.
void installServerSecrets(const ServerSecrets& secrets);
std::shared_ptr<const ServerSecrets> installedServerSecrets();

}  // namespace qvserver
