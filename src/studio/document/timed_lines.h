#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sparkwell {

// A scene's lines on its timeline: the Waits between them say when each runs. An edit made at
// a moment of the scene goes in where a run of the lines reaches that moment, so that the saved
// scene does what the studio showed.

// The length of a Wait line whose length is a number written out; nothing for any other line.
std::optional<std::int64_t> waitLineMs(const std::string& line);
// The Wait line of ms milliseconds.
std::string waitLine(std::int64_t ms);

// lines with added put where a run reaches atMs: after the lines that run at atMs, splitting
// the Wait that spans it, or after a Wait up to atMs at the end. At 0 (or any moment before
// the first Wait ends) they run with the scene's opening lines.
std::vector<std::string> insertAtMoment(std::vector<std::string> lines, std::int64_t atMs,
                                        const std::vector<std::string>& added);

// The moments after the start at which lines other than Waits run: where the scene changes
// on its timeline. Ascending, each once.
std::vector<std::int64_t> changeMoments(const std::vector<std::string>& lines);

}  // namespace sparkwell
