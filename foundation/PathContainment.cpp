#include "foundation/PathContainment.h"

namespace {

enum class DotKind { None, One, Two };

bool IsEncodedDot(std::string_view s) {
    return s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] == 'e' || s[2] == 'E');
}

bool IsDot(std::string_view s) {
    return s == "." || IsEncodedDot(s);
}

// Servers decode "%2e" before they resolve a path, so an encoded dot segment
// reaches the same file as a plain one and must be treated the same.
DotKind DotSegment(std::string_view segment) {
    if (IsDot(segment))
        return DotKind::One;
    for (size_t split = 1; split < segment.size(); ++split) {
        if (IsDot(segment.substr(0, split)) && IsDot(segment.substr(split)))
            return DotKind::Two;
    }
    return DotKind::None;
}

// Drops the last segment of the output and the "/" before it, if any.
void DropLastSegment(std::string& out) {
    const size_t slash = out.rfind('/');
    out.erase(slash == std::string::npos ? 0 : slash);
}

} // namespace

std::string RemoveDotSegments(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    std::string_view in = path;
    while (!in.empty()) {
        const bool slash = in.front() == '/';
        const std::string_view rest = slash ? in.substr(1) : in;
        const size_t end = rest.find('/');
        const bool last = end == std::string_view::npos;
        const std::string_view segment = rest.substr(0, end);
        // What remains of the input after this segment, starting at its "/".
        const std::string_view after = last ? std::string_view() : rest.substr(end);
        const DotKind kind = DotSegment(segment);
        if (!slash) {
            if (kind != DotKind::None) {
                // Rules A and D: a leading "../" or "./" (or a lone dot
                // segment) goes away with its "/".
                in = last ? std::string_view() : after.substr(1);
                continue;
            }
            out += segment;
            in = after;
            continue;
        }
        if (kind == DotKind::One) {
            in = last ? std::string_view("/") : after; // rule B
            continue;
        }
        if (kind == DotKind::Two) {
            DropLastSegment(out); // rule C
            in = last ? std::string_view("/") : after;
            continue;
        }
        out += '/';
        out += segment; // rule E
        in = after;
    }
    return out;
}

bool MayHaveDotSegment(std::string_view path, bool backslashSeparates) {
    const auto startsSegment = [path, backslashSeparates](size_t at) {
        return at == 0 || path[at - 1] == '/' || (backslashSeparates && path[at - 1] == '\\');
    };
    // Searching for the few "." and "%" of a path is faster than looking at
    // every byte: this runs several times for every link.
    for (size_t at = path.find('.'); at != std::string_view::npos; at = path.find('.', at + 1)) {
        if (startsSegment(at))
            return true;
    }
    for (size_t at = path.find('%'); at != std::string_view::npos; at = path.find('%', at + 1)) {
        if (startsSegment(at) && IsEncodedDot(path.substr(at, 3)))
            return true;
    }
    return false;
}

bool IsPathInsideFolder(std::string_view path, std::string_view folder) {
    if (folder.empty() || path.find('\0') != std::string_view::npos)
        return false;
    if (folder.back() == '/')
        folder.remove_suffix(1);
    // The folder itself, with or without its final "/".
    if (path.size() < folder.size() || path.substr(0, folder.size()) != folder)
        return false;
    std::string_view below = path.substr(folder.size());
    if (below.empty())
        return true;
    if (below.front() != '/')
        return false; // "/site" + "x" is the folder "/sitex", not inside "/site"
    // Only a ".." segment climbs, and it begins with "." or "%2e".
    if (!MayHaveDotSegment(below, true))
        return true;
    long depth = 0;
    while (!below.empty()) {
        const size_t end = below.find_first_of("/\\");
        const std::string_view segment = below.substr(0, end);
        below = end == std::string_view::npos ? std::string_view() : below.substr(end + 1);
        switch (DotSegment(segment)) {
        case DotKind::Two:
            if (--depth < 0)
                return false;
            break;
        case DotKind::One:
            break;
        case DotKind::None:
            if (!segment.empty())
                ++depth;
            break;
        }
    }
    return true;
}

std::string ContainedLocalPath(std::string_view folder, std::string_view relative) {
    std::string result;
    ContainedLocalPath(folder, relative, result);
    return result;
}

void ContainedLocalPath(std::string_view folder, std::string_view relative, std::string& result) {
    result.clear();
    if (folder.empty())
        return;
    result += folder;
    if (folder.back() == '/') {
        if (!relative.empty() && relative.front() == '/')
            relative.remove_prefix(1);
    } else if (!relative.empty() && relative.front() != '/') {
        result += '/';
    }
    result += relative;
    if (!IsPathInsideFolder(result, folder))
        result.clear();
}
