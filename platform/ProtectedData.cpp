/*
 * Encrypts text for storage and turns it back, with OpenSSL and one key file in the user's
 * configuration folder. Protect loads the key, making it if needed, and builds one buffer of
 * nonce, cipher text and tag, which it writes as base64 behind the mark. Unprotect takes the same
 * layout apart but does not create a key, and answers damage or a lacking key with an empty result
 * where Protect throws.
 */
#include "platform/ProtectedData.h"

#include "platform/UserFolders.h"

#include <QByteArray>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// The key in memory, wiped when it goes out of scope.
struct Key {
    std::array<unsigned char, kKeySize> Bytes{};
    // A plain memset before the memory dies could be optimised away; OPENSSL_cleanse is not.
    ~Key() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

struct CipherContext {
    // Null when allocation fails, which both users test first; EVP_CIPHER_CTX_free accepts null.
    EVP_CIPHER_CTX* Context = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(Context); }
};

struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Reads the key file; false when it does not exist. A file of the wrong size
// or type throws: replacing it would lose every value protected under it.
bool ReadKey(const std::string& fileName, Key& key) {
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, so it ends in the throw below and is not
    // taken for a missing key.
    FileHandle file{open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT) {
            return false;
        }
        throw ProtectedDataError("cannot open the protection key");
    }
    // Checked on the open descriptor, so the checks and the read concern the same file even if the
    // name is replaced meanwhile.
    struct stat info {};
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size != static_cast<off_t>(kKeySize)) {
        throw ProtectedDataError("the protection key is damaged");
    }
    if ((info.st_mode & 077) != 0) {
        fchmod(file.fd, 0600); // keep it the user's alone
    }
    // A read may deliver less than asked: after 20 bytes the next one asks for 12 at offset 20.
    // Zero means the file ended early and is an error.
    size_t got = 0;
    while (got < kKeySize) {
        const ssize_t n = read(file.fd, key.Bytes.data() + got, kKeySize - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw ProtectedDataError("cannot read the protection key");
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// Makes a new key file. It is written completely under a private temporary
// name and then linked into place, so another process never sees half a key,
// and when two processes race the first link wins and both use that key.
void CreateKey(const std::string& fileName) {
    Key key;
    if (RAND_bytes(key.Bytes.data(), static_cast<int>(kKeySize)) != 1) {
        throw ProtectedDataError("cannot make a protection key");
    }
    // The temporary file lies beside the key file because link works only within one file system.
    // mkstemp fills in the six X in place, hence the writable copy with its own terminating zero.
    std::string pattern = fileName + ".XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    bool written = false;
    {
        FileHandle temp{mkstemp(tempName.data())};
        if (temp.fd < 0) {
            throw ProtectedDataError("cannot create the protection key");
        }
        written = write(temp.fd, key.Bytes.data(), kKeySize) == static_cast<ssize_t>(kKeySize) &&
                  fsync(temp.fd) == 0;
    }
    // Unlike rename, link does not replace an existing file. EEXIST therefore means another
    // process was first, which counts as success.
    const bool linked =
        written && (link(tempName.data(), fileName.c_str()) == 0 || errno == EEXIST);
    unlink(tempName.data());
    if (!linked) {
        throw ProtectedDataError("cannot create the protection key");
    }
}

void LoadKey(Key& key, bool create) {
    const auto folder = VendorConfigFolder(create);
    if (!folder) {
        throw ProtectedDataError("no folder for the protection key");
    }
    const std::string fileName = *folder + "ProtectedData.key";
    if (ReadKey(fileName, key)) {
        return;
    }
    if (!create) {
        throw ProtectedDataError("no protection key");
    }
    CreateKey(fileName);
    // Read back from the file, not handed over by CreateKey: after a lost race the key in the file
    // is the other process's.
    if (!ReadKey(fileName, key)) {
        throw ProtectedDataError("cannot read the protection key");
    }
}

const std::string kMark = kProtectedMark;

} // namespace

std::string ProtectionKeyFileName() {
    const auto folder = VendorConfigFolder(false);
    return folder ? *folder + "ProtectedData.key" : std::string();
}

bool IsProtectedForm(const std::string& stored) {
    return stored.rfind(kMark, 0) == 0;
}

std::string Protect(const std::string& plain) {
    Key key;
    LoadKey(key, true);
    // Five bytes of text make 12 + 5 + 16 = 33 bytes: nonce at 0, cipher text at 12, tag at 17.
    std::string blob(kNonceSize + plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    // GCM loses its protection when a nonce repeats under one key, so each call draws a new one.
    if (RAND_bytes(out, static_cast<int>(kNonceSize)) != 1) {
        throw ProtectedDataError("cannot make a nonce");
    }
    // The order is fixed: key and nonce, then the mark with no output buffer (authenticated only),
    // then the text, and the tag last, since it exists only after the final step.
    CipherContext cipher;
    int length = 0;
    int finalLength = 0;
    // The mark is authenticated too, so a value cannot be moved to a later
    // format under the same key.
    const bool ok =
        cipher.Context != nullptr &&
        EVP_EncryptInit_ex(cipher.Context, EVP_aes_256_gcm(), nullptr, key.Bytes.data(), out) ==
            1 &&
        EVP_EncryptUpdate(cipher.Context, nullptr, &length, Bytes(kMark),
                          static_cast<int>(kMark.size())) == 1 &&
        EVP_EncryptUpdate(cipher.Context, out + kNonceSize, &length, Bytes(plain),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(cipher.Context, out + kNonceSize + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.Context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            out + kNonceSize + plain.size()) == 1;
    if (!ok) {
        throw ProtectedDataError("cannot protect the value");
    }
    const QByteArray encoded =
        QByteArray(blob.data(), static_cast<qsizetype>(blob.size())).toBase64();
    return kMark + encoded.toStdString();
}

std::optional<std::string> Unprotect(const std::string& stored) {
    if (!IsProtectedForm(stored)) {
        return std::nullopt;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(stored.substr(kMark.size())),
                                       QByteArray::AbortOnBase64DecodingErrors);
    // The shortest valid blob is 28 bytes, for an empty text. Anything less would make the
    // unsigned subtraction for textSize wrap around.
    if (!decoded || decoded.decoded.size() < static_cast<qsizetype>(kNonceSize + kTagSize)) {
        return std::nullopt;
    }
    Key key;
    try {
        LoadKey(key, false);
    } catch (const ProtectedDataError&) {
        return std::nullopt;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    const size_t textSize = static_cast<size_t>(decoded.decoded.size()) - kNonceSize - kTagSize;
    std::string plain(textSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext cipher;
    int length = 0;
    int finalLength = 0;
    std::array<unsigned char, kTagSize> tag{};
    std::copy(in + kNonceSize + textSize, in + kNonceSize + textSize + kTagSize, tag.begin());
    // The text is written to plain before it is known to be genuine; only EVP_DecryptFinal_ex
    // compares the tag. Nothing of plain may be returned until ok is true.
    const bool ok =
        cipher.Context != nullptr &&
        EVP_DecryptInit_ex(cipher.Context, EVP_aes_256_gcm(), nullptr, key.Bytes.data(), in) == 1 &&
        EVP_DecryptUpdate(cipher.Context, nullptr, &length, Bytes(kMark),
                          static_cast<int>(kMark.size())) == 1 &&
        EVP_DecryptUpdate(cipher.Context, out, &length, in + kNonceSize,
                          static_cast<int>(textSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.Context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                            tag.data()) == 1 &&
        EVP_DecryptFinal_ex(cipher.Context, out + length, &finalLength) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

} // namespace platform
