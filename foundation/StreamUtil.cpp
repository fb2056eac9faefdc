#include "foundation/StreamUtil.h"

#include <istream>
#include <ostream>

namespace {

// The bytes from the read position to the end of a seekable stream; 0 when
// it cannot tell.
uint64_t BytesAhead(std::istream& stream) {
    if (!stream.good())
        return 0;
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1))
        return 0;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream.good() || end < here)
        return 0;
    return static_cast<uint64_t>(end - here);
}

// Reads up to `count` bytes in pieces, so that a huge count on a short stream
// never allocates more than the stream holds.
std::string ReadUpTo(std::istream& stream, uint64_t count) {
    std::string result;
    // Room for what a seekable stream holds from here, taken at once: grown
    // piece by piece, the string would double past it and copy itself on
    // the way (a page of 2.7 MB would hold 4 MB).
    const uint64_t ahead = BytesAhead(stream);
    if (ahead > 0)
        result.reserve(static_cast<size_t>(ahead < count ? ahead : count));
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
