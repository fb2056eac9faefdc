#include "foundation/StreamUtil.h"

#include <istream>
#include <ostream>

namespace {

// Reads up to `count` bytes in pieces, so that a huge count on a short stream
// never allocates more than the stream holds.
std::string ReadUpTo(std::istream& stream, uint64_t count) {
    std::string result;
    char buffer[64 * 1024];
    while (count > 0 && stream.good()) {
        const auto want =
            static_cast<std::streamsize>(count < sizeof buffer ? count : sizeof buffer);
        stream.read(buffer, want);
        const std::streamsize got = stream.gcount();
        result.append(buffer, static_cast<size_t>(got));
        count -= static_cast<uint64_t>(got);
        if (got < want)
            break;
    }
    if (stream.eof())
        stream.clear(stream.rdstate() & ~(std::ios::eofbit | std::ios::failbit));
    return result;
}

} // namespace

std::string StreamToString(std::istream& Stream, int64_t Count) {
    if (Count < 0) {
        Stream.clear(Stream.rdstate() & ~(std::ios::eofbit | std::ios::failbit));
        Stream.seekg(0, std::ios::beg);
        return ReadUpTo(Stream, UINT64_MAX);
    }
    return ReadUpTo(Stream, static_cast<uint64_t>(Count));
}

void StringToStream(std::ostream& Stream, std::string_view S) {
    Stream.write(S.data(), static_cast<std::streamsize>(S.size()));
}
