/*
 * Treats a scene's lines as a timeline on which only Wait lines with a written number advance
 * time. waitLineMs recognises them by parsing the line alone, insertAtMoment walks the lines
 * summing their lengths to find where a moment falls, and changeMoments walks them the same way to
 * list when other lines run.
 */
#include "studio/document/timed_lines.h"

#include "script/script_parser.h"

#include <exception>

namespace sparkwell {

std::optional<std::int64_t> waitLineMs(const std::string& line) {
    const ParseResult parsed = parseScript(line);
    // Anything but exactly one Wait of a numeric literal, such as a Wait of an expression, counts
    // as no Wait and adds no time.
    if (!parsed.ok() || parsed.script.statements.size() != 1) return std::nullopt;
    const Statement& s = parsed.script.statements.front();
    if (s.kind != Statement::Kind::Wait || s.value.kind != Expression::Kind::Literal || !s.value.literal.isNumeric())
        return std::nullopt;
    try {
        const std::int32_t ms = s.value.literal.toInt32();
        // A negative length counts as 0.
        return ms > 0 ? ms : 0;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string waitLine(std::int64_t ms) { return "Wait " + std::to_string(ms); }

std::vector<std::string> insertAtMoment(std::vector<std::string> lines, std::int64_t atMs,
                                        const std::vector<std::string>& added) {
    if (atMs < 0) atMs = 0;
    std::int64_t time = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::int64_t> wait = waitLineMs(lines[i]);
        if (!wait) continue;
        // With Wait 1000, B, Wait 1000 and atMs 1500, the second Wait becomes Wait 500, the added
        // lines, Wait 500; at exactly 1000 no leading Wait is written, so the lines go just before
        // that Wait.
        if (time + *wait > atMs) {
            // The moment falls within this Wait (or where it begins): it is split around the edit.
            std::vector<std::string> middle;
            if (atMs > time) middle.push_back(waitLine(atMs - time));
            middle.insert(middle.end(), added.begin(), added.end());
            middle.push_back(waitLine(time + *wait - atMs));
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), middle.begin(), middle.end());
            return lines;
        }
        time += *wait;
    }
    // Past the last Wait: at 3000 after 2000 ms of Waits, a Wait 1000 and then the added lines go
    // at the end.
    if (atMs > time) lines.push_back(waitLine(atMs - time));
    lines.insert(lines.end(), added.begin(), added.end());
    return lines;
}

std::vector<std::int64_t> changeMoments(const std::vector<std::string>& lines) {
    std::vector<std::int64_t> moments;
    std::int64_t time = 0;
    for (const std::string& line : lines) {
        if (const std::optional<std::int64_t> wait = waitLineMs(line)) {
            time += *wait;
            continue;
        }
        // A blank line or a remark changes nothing.
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '\'') continue;
        // Time never goes down, so comparing with the last moment keeps each moment once; lines
        // before any Wait time are left out.
        if (time > 0 && (moments.empty() || moments.back() != time)) moments.push_back(time);
    }
    return moments;
}

}  // namespace sparkwell
